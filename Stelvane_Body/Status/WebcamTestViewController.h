#pragma once

#include "Platform/AVFoundation/AVCaptureAudioDataOutput.h"
#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "Platform/AppKit/NSViewController.h"

#include <memory>
#include <optional>

class NSButton;
class NSImageView;
class NSStackView;
class QLabel;
class VolumeProgressView;

// The webcam and microphone test of a camera in webcam mode: first its live
// picture, then, after the button, a level bar that follows its microphone.
// It closes on the second press, on any change of the connected cameras, or
// right after appearing when no camera is found.
class WebcamTestViewController : public NSViewController, public AVCaptureAudioDataOutputSampleBufferDelegate {
public:
    enum class TestStatus : std::uint8_t { videoTest, audioTest };

    WebcamTestViewController();
    ~WebcamTestViewController() override;

    const std::shared_ptr<AVCaptureDevice>& webcam() const { return webcam_; }
    const std::shared_ptr<AVCaptureDevice>& microphone() const { return microphone_; }
    const std::optional<bool>& hasPermissions() const { return hasPermissions_; }
    TestStatus status() const { return status_; }
    AVCaptureSession& captureSession();
    AVCaptureVideoPreviewLayer* videoPreviewLayer() const { return videoPreviewLayer_.get(); }

    QLabel* titleLabel() const { return titleLabel_; }
    NSButton* nextBtn() const { return nextBtn_; }
    QWidget* streamView() const { return streamView_; }
    NSStackView* micStackView() const { return micStackView_; }
    NSImageView* micImage() const { return micImage_; }
    QLabel* micTestHint() const { return micTestHint_; }
    VolumeProgressView* voiceProgress() const { return voiceProgress_; }

    void nextBtnDidTap();
    void refresh();
    void captureOutput(AVCaptureAudioDataOutput& output, const CMSampleBuffer& sampleBuffer,
                       AVCaptureConnection& connection) override;

    // (level + 30) / 30 in single precision: -30 dB is 0, 0 dB is 1, kept as it comes outside.
    static double progressForLevel(float decibels);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void viewWillLayout() override { layOutSubviews(); }

private:
    void discoverCaptureDevices();
    void connectCaptureSession();
    void setStatus(TestStatus status);
    void startPreview();
    void showPermissionReminder();
    void updateVoiceLevel(const std::vector<AVCaptureAudioChannel>& channels);
    void buildMicStack();
    void layOutSubviews();

    std::shared_ptr<AVCaptureDevice> webcam_;
    std::shared_ptr<AVCaptureDevice> microphone_;
    std::unique_ptr<AVCaptureVideoPreviewLayer> videoPreviewLayer_;
    std::shared_ptr<AVCaptureAudioDataOutput> audioOutput_;
    std::optional<bool> hasPermissions_;
    TestStatus status_ = TestStatus::videoTest;
    std::shared_ptr<AVCaptureSession> captureSession_;

    QLabel* titleLabel_ = nullptr;
    NSButton* nextBtn_ = nullptr;
    QWidget* streamView_ = nullptr;
    NSStackView* micStackView_ = nullptr;
    NSImageView* micImage_ = nullptr;
    QLabel* micTestHint_ = nullptr;
    VolumeProgressView* voiceProgress_ = nullptr;
};
