#pragma once

#include "Platform/Foundation/Clock.h"

#include <QImage>

#include <vector>

// What a camera in webcam mode captures: a test picture whose bar and box
// move with the clock, and a microphone whose two channels rise and fall
// between -30 and 0 dB.
class WebcamFeed {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    static QImage frame(Clock::Time at);
    static std::vector<float> channelLevels(Clock::Time at);
};
