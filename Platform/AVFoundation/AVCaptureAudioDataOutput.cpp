/*
 * Carries a sample from the session to the delegate in two steps: deliver packs the levels and
 * queues the work, and handOver, on the delegate's queue, updates the one shared connection before
 * it calls the delegate.
 */
#include "Platform/AVFoundation/AVCaptureAudioDataOutput.h"

void AVCaptureAudioDataOutput::setSampleBufferDelegate(AVCaptureAudioDataOutputSampleBufferDelegate* delegate,
                                                       DispatchQueue queue) {
    delegate_ = delegate;
    queue_ = std::move(queue);
}

void AVCaptureAudioDataOutput::deliver(Clock::Time at, const std::vector<float>& levels) {
    if (!delegate_ || !queue_) return;
    std::vector<AVCaptureAudioChannel> channels;
    for (float level : levels) channels.push_back({level, level});
    const CMSampleBuffer sample{at, static_cast<int>(levels.size())};
    // The weak reference lets the output die while samples wait; those are then dropped.
    queue_->async([weak = weak_from_this(), sample, channels = std::move(channels)]() mutable {
        if (auto self = weak.lock()) self->handOver(sample, std::move(channels));
    });
}

void AVCaptureAudioDataOutput::handOver(const CMSampleBuffer& sample, std::vector<AVCaptureAudioChannel> channels) {
    if (!delegate_) return;
    connection_.setAudioChannels(std::move(channels));
    delegate_->captureOutput(*this, sample, connection_);
}
