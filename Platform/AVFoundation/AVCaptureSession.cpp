/*
 * Polls the hardware from a repeating timer on the main queue. Each tick reads the clock once,
 * gives the video input's picture to the frame sinks, then the audio input's levels to the
 * outputs, so both are taken for the same moment. The timer doubles as the running state, and
 * dropping it stops the capture.
 */
#include "Platform/AVFoundation/AVCaptureSession.h"

#include "Platform/Foundation/DispatchSourceTimer.h"

#include <algorithm>

AVCaptureSession::AVCaptureSession() = default;

// The timer's handler holds a bare this, so the timer must go before the session does.
AVCaptureSession::~AVCaptureSession() { stopRunning(); }

bool AVCaptureSession::canAddInput(const AVCaptureDeviceInput& input) const {
    // One input per media type: a second video input is refused, while a video and an audio input
    // fit together.
    return !inputOf(input.device().mediaType());
}

void AVCaptureSession::addInput(std::shared_ptr<AVCaptureDeviceInput> input) {
    if (input && canAddInput(*input)) inputs_.push_back(std::move(input));
}

void AVCaptureSession::addOutput(std::shared_ptr<AVCaptureAudioDataOutput> output) {
    if (output && std::ranges::find(outputs_, output) == outputs_.end()) outputs_.push_back(std::move(output));
}

void AVCaptureSession::startRunning() {
    if (isRunning()) return;
    timer_ = std::make_unique<DispatchSourceTimer>(DispatchQueue::main());
    timer_->setEventHandler([this] { capture(); });
    timer_->schedule(Duration::zero(), kFrameInterval);
    timer_->resume();
}

void AVCaptureSession::stopRunning() { timer_.reset(); }

int AVCaptureSession::addFrameSink(FrameSink sink) {
    // Ids count up from 1 and are not reused, so a stale id removes nothing.
    sinks_.emplace_back(nextSink_, std::move(sink));
    return nextSink_++;
}

void AVCaptureSession::removeFrameSink(int id) {
    std::erase_if(sinks_, [id](const auto& sink) { return sink.first == id; });
}

void AVCaptureSession::capture() {
    const Clock::Time now = Clock::shared().now();
    if (const auto* video = inputOf(AVMediaTypeVideo)) {
        const QImage frame = AVCaptureHardware::frame(video->device().uniqueID(), now);
        const auto sinks = sinks_;  // a sink may remove itself
        for (const auto& [id, sink] : sinks) sink(frame);
    }
    if (const auto* audio = inputOf(AVMediaTypeAudio)) {
        const auto levels = AVCaptureHardware::channelLevels(audio->device().uniqueID(), now);
        for (const auto& output : outputs_) output->deliver(now, levels);
    }
}

const AVCaptureDeviceInput* AVCaptureSession::inputOf(const AVMediaType& mediaType) const {
    for (const auto& input : inputs_)
        if (input->device().hasMediaType(mediaType)) return input.get();
    return nullptr;
}
