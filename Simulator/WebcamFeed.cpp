/*
 * Computes a test picture and two sound levels purely from the time passed in, so equal times give
 * equal results and no state is kept between calls.
 */
#include "Simulator/WebcamFeed.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace {

constexpr std::array<QRgb, 7> kBars{0xffc0c0c0, 0xffc0c000, 0xff00c0c0, 0xff00c000,
                                    0xffc000c0, 0xffc00000, 0xff0000c0};

double secondsOf(Clock::Time at) { return std::chrono::duration<double>(at).count(); }

}  // namespace

QImage WebcamFeed::frame(Clock::Time at) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    // Rounded up: 640 / 7 + 1 = 92, and seven bars span 644, clipped at the edge. At 91 they would
    // leave three columns unpainted in an image that starts uninitialised.
    const int barWidth = kWidth / static_cast<int>(kBars.size()) + 1;
    for (std::size_t i = 0; i < kBars.size(); ++i)
        painter.fillRect(static_cast<int>(i) * barWidth, 0, barWidth, kHeight * 3 / 4, QColor::fromRgb(kBars[i]));
    painter.fillRect(0, kHeight * 3 / 4, kWidth, kHeight / 4, QColor(16, 16, 16));
    // One sweep of the picture every four seconds.
    const double phase = std::fmod(secondsOf(at), 4.0) / 4.0;
    // Phase stays below 1, so the 60-pixel box never passes the right edge; at 5 s, phase 0.25
    // gives x = 145.
    const int x = static_cast<int>(phase * (kWidth - 60));
    painter.fillRect(x, kHeight * 3 / 4 + 10, 60, kHeight / 4 - 20, Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    // Swings between 15% and 85% of the bars' 270 rows, which keeps the circle of radius 24 clear
    // of the dark strip.
    const int y = static_cast<int>((0.5 + 0.35 * std::sin(phase * 2 * M_PI)) * kHeight * 3 / 4);
    painter.drawEllipse(QPoint(kWidth - x - 30, y), 24, 24);
    return image;
}

std::vector<float> WebcamFeed::channelLevels(Clock::Time at) {
    const double t = secondsOf(at);
    const auto level = [](double wave) { return static_cast<float>(-15.0 + 15.0 * wave); };
    return {level(std::sin(t * 2.0)), level(std::sin(t * 3.0 + 1.0))};
}
