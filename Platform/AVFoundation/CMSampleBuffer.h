#pragma once

#include "Platform/Foundation/Clock.h"

// One delivered sample: when it was captured and how many channels it holds.
struct CMSampleBuffer {
    Clock::Time presentationTime{0};
    int channelCount = 0;
};
