#pragma once

#include "Platform/AVFoundation/AVCaptureAudioChannel.h"

#include <vector>

// What flows from an input to an output; for audio, its channels' levels at
// the latest sample.
class AVCaptureConnection {
public:
    const std::vector<AVCaptureAudioChannel>& audioChannels() const { return audioChannels_; }
    void setAudioChannels(std::vector<AVCaptureAudioChannel> channels) { audioChannels_ = std::move(channels); }

private:
    std::vector<AVCaptureAudioChannel> audioChannels_;
};
