#pragma once

#include "Platform/AVFoundation/AVCaptureAudioDataOutputSampleBufferDelegate.h"
#include "Platform/Foundation/DispatchQueue.h"

#include <memory>
#include <optional>
#include <vector>

// Hands each audio sample of a running session to its delegate, on the
// delegate's queue. The delegate must outlive the output.
class AVCaptureAudioDataOutput : public std::enable_shared_from_this<AVCaptureAudioDataOutput> {
public:
    void setSampleBufferDelegate(AVCaptureAudioDataOutputSampleBufferDelegate* delegate, DispatchQueue queue);
    AVCaptureAudioDataOutputSampleBufferDelegate* sampleBufferDelegate() const { return delegate_; }

    // For the session: one sample with these channel levels (decibels).
    void deliver(Clock::Time at, const std::vector<float>& levels);

private:
    void handOver(const CMSampleBuffer& sample, std::vector<AVCaptureAudioChannel> channels);

    AVCaptureAudioDataOutputSampleBufferDelegate* delegate_ = nullptr;
    std::optional<DispatchQueue> queue_;
    AVCaptureConnection connection_;
};
