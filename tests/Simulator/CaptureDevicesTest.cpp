/*
 * Checks that a camera in webcam mode can be found and used as a video and an audio capture
 * device. The tests first bring the camera into that mode, then discover devices by type and
 * media, wrap them in inputs and, in the last test, run a session with both. Frames reach a sink
 * and sound levels reach a delegate on the main queue, so the test has to run the main loop to
 * receive them. Access can be refused separately for one media type.
 */
#include "Platform/AVFoundation/AVCaptureDeviceDiscoverySession.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/CameraReEnumerator.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class CaptureDevicesTest : public SimulatedCameraFixture {
protected:
    // Makes a new discovery session for every call, so the list shows what is connected now and
    // not what was there earlier in the test.
    static std::vector<std::shared_ptr<AVCaptureDevice>> discover(const AVCaptureDeviceType& type,
                                                                  const AVMediaType& media) {
        return AVCaptureDeviceDiscoverySession::discoverySessionWithDeviceTypes({type}, media,
                                                                                AVCaptureDevicePosition::unspecified)
            .devices();
    }
    static std::vector<std::string> names(const AVCaptureDeviceType& type, const AVMediaType& media) {
        std::vector<std::string> found;
        for (const auto& device : discover(type, media)) found.push_back(device->localizedName());
        return found;
    }
    static std::vector<std::string> cameras() { return names(AVCaptureDeviceTypeExternalUnknown, AVMediaTypeVideo); }
    static std::vector<std::string> microphones() {
        return names(AVCaptureDeviceTypeBuiltInMicrophone, AVMediaTypeAudio);
    }
    // Gives nullptr when nothing matches; the callers below use it after intoWebcamMode(), when a
    // device is expected.
    static std::shared_ptr<AVCaptureDevice> first(const AVCaptureDeviceType& type, const AVMediaType& media) {
        auto devices = discover(type, media);
        return devices.empty() ? nullptr : devices.front();
    }
    void intoWebcamMode() {
        reEnumerator.switchToWebcam(camera, 2s);
        // The switch takes the camera off the bus for 2 s; without settling, discovery would run
        // while it is still away.
        reEnumerator.settle();
    }

    CameraReEnumerator reEnumerator{host};
};

// Keeps the channel levels of each delivered buffer and ignores the samples. As the calls are
// expected on the main thread, where the test reads the levels too, no lock is needed.
class LevelRecorder : public AVCaptureAudioDataOutputSampleBufferDelegate {
public:
    void captureOutput(AVCaptureAudioDataOutput&, const CMSampleBuffer&, AVCaptureConnection& connection) override {
        EXPECT_TRUE(MainLoop::isMainThread());
        levels.push_back(connection.audioChannels());
    }
    std::vector<std::vector<AVCaptureAudioChannel>> levels;
};

TEST_F(CaptureDevicesTest, TheCameraIsACaptureDeviceOnlyWhileInWebcamMode) {
    EXPECT_TRUE(cameras().empty());
    EXPECT_TRUE(microphones().empty());
    intoWebcamMode();
    const auto name = camera->identity().productName;
    EXPECT_EQ(cameras(), std::vector<std::string>{name});
    // The microphone is listed under the camera's product name with a suffix, which ties the two
    // devices together for whoever picks them.
    EXPECT_EQ(microphones(), std::vector<std::string>{name + " Microphone"});
    // A device type or media type other than asked lists nothing.
    EXPECT_TRUE(names(AVCaptureDeviceTypeExternalUnknown, AVMediaTypeAudio).empty());
    reEnumerator.switchToMassStorage(camera, 2s);
    reEnumerator.settle();
    EXPECT_TRUE(cameras().empty());
    EXPECT_TRUE(microphones().empty());
}

TEST_F(CaptureDevicesTest, ARefusedMediaTypeMakesItsInputFailAndLeavesTheOtherAlone) {
    intoWebcamMode();
    host.captureHardware().setAccessGranted(AVMediaTypeVideo, false);
    std::string error;
    // A refusal shows up when the input is made, not in discovery: the device is still found, but
    // the input is nullptr and the reason goes into the error string.
    EXPECT_EQ(AVCaptureDeviceInput::deviceInputWithDevice(first(AVCaptureDeviceTypeExternalUnknown, AVMediaTypeVideo),
                                                          &error),
              nullptr);
    EXPECT_NE(error.find("not allowed"), std::string::npos) << error;
    EXPECT_NE(AVCaptureDeviceInput::deviceInputWithDevice(first(AVCaptureDeviceTypeBuiltInMicrophone, AVMediaTypeAudio)),
              nullptr);
    host.captureHardware().setAccessGranted(AVMediaTypeVideo, true);
    // Granting access again works at once, without another trip through the bus.
    EXPECT_NE(AVCaptureDeviceInput::deviceInputWithDevice(first(AVCaptureDeviceTypeExternalUnknown, AVMediaTypeVideo)),
              nullptr);
}

TEST_F(CaptureDevicesTest, ARunningSessionDeliversMovingPicturesAndTwoChannelLevelsOnTheMainQueue) {
    intoWebcamMode();
    AVCaptureSession session;
    session.addInput(AVCaptureDeviceInput::deviceInputWithDevice(first(AVCaptureDeviceTypeExternalUnknown, AVMediaTypeVideo)));
    session.addInput(AVCaptureDeviceInput::deviceInputWithDevice(first(AVCaptureDeviceTypeBuiltInMicrophone, AVMediaTypeAudio)));
    auto output = std::make_shared<AVCaptureAudioDataOutput>();
    // Handed over as a plain pointer, so it must stay alive while buffers are delivered. The
    // session is stopped before the first assertion that could leave the test.
    LevelRecorder recorder;
    output->setSampleBufferDelegate(&recorder, DispatchQueue::main());
    session.addOutput(output);
    std::vector<QImage> frames;
    session.addFrameSink([&](const QImage& frame) { frames.push_back(frame); });

    session.startRunning();
    // The delegate's calls wait in the main queue, which is served while the main loop runs; a
    // plain wait would not deliver them.
    MainLoop::runFor(1s);
    session.stopRunning();
    // Counted after the stop. The second run of the loop gives late buffers a chance to arrive and
    // be noticed.
    const auto delivered = recorder.levels.size();
    MainLoop::runFor(1s);

    EXPECT_EQ(recorder.levels.size(), delivered) << "nothing after stopRunning";
    // Also protects front() and back() below, which need a filled vector. Five in a second is a
    // low floor, not the expected rate.
    ASSERT_GE(frames.size(), 5u);
    EXPECT_FALSE(frames.front().isNull());
    EXPECT_NE(frames.front(), frames.back()) << "the picture moves";
    ASSERT_GE(delivered, 5u);
    for (const auto& channels : recorder.levels) {
        // Has to stop the test on failure, because the last comparison reads index 1 of the first
        // and last entries.
        ASSERT_EQ(channels.size(), 2u);
        for (const auto& channel : channels) {
            // Levels are in decibels, where 0 is full scale and quieter sound is negative.
            EXPECT_GE(channel.averagePowerLevel, -30.0f);
            EXPECT_LE(channel.averagePowerLevel, 0.0f);
        }
    }
    EXPECT_NE(recorder.levels.front()[1].averagePowerLevel, recorder.levels.back()[1].averagePowerLevel);
}

}  // namespace
