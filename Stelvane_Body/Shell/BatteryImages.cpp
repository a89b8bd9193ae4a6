/*
 * Draws the battery gauge's layers and registers each under its own name. Measures are fractions
 * of the given rectangle, so the pictures stay aligned when laid over each other at one size. The
 * fill, the bolt and the level bars start from bodyInside, and a change there moves all three,
 * while the outline has its own figures.
 */
#include "Stelvane_Body/Shell/BatteryImages.h"

#include "Stelvane_Body/Shell/AssetCatalog.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QSizeF kSize(44, 26);
const QColor kCharged(52, 199, 89);

// The inside of the body, left of the tip.
QRectF bodyInside(const QRectF& r) {
    // It runs from 9 % to 81 % of the width, which leaves a margin inside the outline that ends at
    // 85 %.
    return QRectF(r.left() + r.width() * 0.09, r.top() + r.height() * 0.2, r.width() * 0.72, r.height() * 0.6);
}

void outline(QPainter& p, const QRectF& r) {
    const double line = r.height() * 0.08;
    p.setPen(QPen(Qt::black, line));
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so half a line on each side keeps the stroke's outer edge at 3 %
    // and 85 % of the width.
    const QRectF body(r.left() + r.width() * 0.03 + line / 2, r.top() + r.height() * 0.06 + line / 2,
                      r.width() * 0.82 - line, r.height() * 0.88 - line);
    p.drawRoundedRect(body, r.height() * 0.16, r.height() * 0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(r.left() + r.width() * 0.87, r.top() + r.height() * 0.32, r.width() * 0.08, r.height() * 0.36),
                      r.height() * 0.06, r.height() * 0.06);
}

void body(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kCharged);
    p.drawRect(bodyInside(r));
}

void chargingBolt(QPainter& p, const QRectF& r) {
    const QRectF in = bodyInside(r);
    QPainterPath bolt;
    // Across, points are fractions of the body's inside; downwards, of the whole picture, which
    // lets the bolt reach above and below the fill.
    auto at = [&](double x, double y) { return QPointF(in.left() + in.width() * x, r.top() + r.height() * y); };
    bolt.moveTo(at(0.56, 0.08));
    bolt.lineTo(at(0.3, 0.55));
    bolt.lineTo(at(0.5, 0.55));
    bolt.lineTo(at(0.42, 0.92));
    bolt.lineTo(at(0.72, 0.42));
    bolt.lineTo(at(0.52, 0.42));
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(bolt);
}

// `bars` of four segments filled in the level's colour.
void level(QPainter& p, const QRectF& r, int bars, const QColor& colour) {
    const QRectF in = bodyInside(r);
    const double gap = in.width() * 0.04;
    // Four segments and three gaps fill the inside exactly: at a width of 100 the gap is 4 and a
    // segment 22.
    const double segment = (in.width() - 3 * gap) / 4;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // With three bars, segments 0 to 2 take the colour and segment 3 the light grey.
        p.setBrush(i < bars ? colour : QColor(220, 220, 224));
        p.drawRect(QRectF(in.left() + i * (segment + gap), in.top(), segment, in.height()));
    }
}

void registerBattery(const char* name, NSImage::DrawingHandler draw, bool isTemplate = false) {
    AssetCatalog::registerImage(name, kSize, std::move(draw), isTemplate);
}

}  // namespace

void BatteryImages::registerImages() {
    registerBattery("img_battery_outline", outline, true);
    registerBattery("img_battery_body", body);
    registerBattery("img_battery_charging", chargingBolt, true);
    registerBattery("img_battery_level_full", [](QPainter& p, const QRectF& r) { level(p, r, 4, kCharged); });
    registerBattery("img_battery_level_high", [](QPainter& p, const QRectF& r) { level(p, r, 3, kCharged); });
    registerBattery("img_battery_level_medium",
                    [](QPainter& p, const QRectF& r) { level(p, r, 2, QColor(255, 176, 0)); });
    registerBattery("img_battery_level_low", [](QPainter& p, const QRectF& r) { level(p, r, 1, QColor(255, 59, 48)); });
}
