#pragma once

#include "Platform/AVFoundation/AVCaptureAudioDataOutput.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureTypes.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class DispatchSourceTimer;

// Moves what its inputs capture to its outputs and preview layers while it
// runs: a picture and a sample every frame interval on the clock, on the main
// queue. Main thread only.
class AVCaptureSession {
public:
    static constexpr Duration kFrameInterval = std::chrono::milliseconds(100);
    using FrameSink = std::function<void(const QImage& frame)>;

    AVCaptureSession();
    ~AVCaptureSession();
    AVCaptureSession(const AVCaptureSession&) = delete;
    AVCaptureSession& operator=(const AVCaptureSession&) = delete;

    const AVCaptureSessionPreset& sessionPreset() const { return preset_; }
    void setSessionPreset(AVCaptureSessionPreset preset) { preset_ = std::move(preset); }

    bool canAddInput(const AVCaptureDeviceInput& input) const;
    void addInput(std::shared_ptr<AVCaptureDeviceInput> input);
    const std::vector<std::shared_ptr<AVCaptureDeviceInput>>& inputs() const { return inputs_; }
    void addOutput(std::shared_ptr<AVCaptureAudioDataOutput> output);

    void startRunning();
    void stopRunning();
    bool isRunning() const { return timer_ != nullptr; }

    // For preview layers: called with every picture of the video input.
    // The returned id removes it.
    int addFrameSink(FrameSink sink);
    void removeFrameSink(int id);

private:
    void capture();
    const AVCaptureDeviceInput* inputOf(const AVMediaType& mediaType) const;

    AVCaptureSessionPreset preset_ = AVCaptureSessionPresetHigh;
    std::vector<std::shared_ptr<AVCaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<AVCaptureAudioDataOutput>> outputs_;
    std::vector<std::pair<int, FrameSink>> sinks_;
    int nextSink_ = 1;
    std::unique_ptr<DispatchSourceTimer> timer_;
};
