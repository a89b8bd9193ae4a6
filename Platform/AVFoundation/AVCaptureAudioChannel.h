#pragma once

// One channel of an audio connection as last measured.
struct AVCaptureAudioChannel {
    float averagePowerLevel = 0;  // decibels
    float peakHoldLevel = 0;      // decibels
};
