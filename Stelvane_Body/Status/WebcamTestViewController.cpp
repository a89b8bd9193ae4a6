/*
 * Runs a two-step check of a camera's picture and sound on one capture session. The constructor
 * finds the devices and wires the session, so whether the test can run is settled before any view
 * exists. Appearing then starts the session or shows a reminder, and disappearing stops it. Audio
 * buffers travel from the capture output through the main queue to the level bar. The single
 * button moves the test from picture to sound and then closes it.
 */
#include "Stelvane_Body/Status/WebcamTestViewController.h"

#include "Platform/AVFoundation/AVCaptureDeviceDiscoverySession.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSStackView.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/ReminderViewController.h"
#include "Stelvane_Body/Status/VolumeProgressView.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr QSize kWebcamViewSize{650, 450};
constexpr double kStreamWidthShare = 0.8;
// Height over width, 9 / 16 = 0.5625.
constexpr double kStreamAspect = 0.5625;
constexpr int kWebcamMargin = 20;
constexpr QSize kLevelBarSize{325, 35};  // half the view's width
constexpr int kMicStackSpacing = 15;
// 35 * 2 + 15 = 85, the height of the hint, the gap and the bar together, so the image is as tall
// as the column beside it.
constexpr int kMicImageSide = kLevelBarSize.height() * 2 + kMicStackSpacing;  // at most 120
const QColor kTextColour(26, 26, 26);
constexpr const char* kCameraMarker = "QXR";

QLabel* makeLabel(const std::string& text, double fontSize) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setFont(NSFont::systemFontOfSize(fontSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kTextColour);
    label->setPalette(palette);
    return label;
}

// The first device whose name holds the camera's marker.
std::shared_ptr<AVCaptureDevice> firstCameraDevice(const AVCaptureDeviceType& type, const AVMediaType& media) {
    // The list is kept in a local because the search result is an iterator into it.
    const auto devices =
        AVCaptureDeviceDiscoverySession::discoverySessionWithDeviceTypes({type}, media, AVCaptureDevicePosition::unspecified)
            .devices();
    auto found = std::ranges::find_if(
        devices, [](const auto& device) { return device->localizedName().find(kCameraMarker) != std::string::npos; });
    return found == devices.end() ? nullptr : *found;
}

}  // namespace

// Leaves hasPermissions_ set on every path: false when a device is missing, otherwise whatever
// connecting the inputs gives.
WebcamTestViewController::WebcamTestViewController() {
    discoverCaptureDevices();
    if (webcam_ && microphone_) {
        connectCaptureSession();
    } else {
        hasPermissions_ = false;
    }
}

// Removes whatever registrations are left, since the observer's closure holds a plain `this`.
WebcamTestViewController::~WebcamTestViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

// Creates the session on first use and returns that same one afterwards. Going through this
// method, not the field, is what guarantees that a session exists; viewWillDisappear relies on it
// when no device was ever connected.
AVCaptureSession& WebcamTestViewController::captureSession() {
    if (!captureSession_) {
        captureSession_ = std::make_shared<AVCaptureSession>();
        captureSession_->setSessionPreset(AVCaptureSessionPresetMedium);
    }
    return *captureSession_;
}

double WebcamTestViewController::progressForLevel(float decibels) {
    // -12 dB gives 18 / 30 = 0.6 and -45 dB gives -0.5; the bar does the clipping, not this
    // method.
    return static_cast<double>((decibels + 30.0f) / 30.0f);
}

// Stores both devices or neither: the fields are filled only after both searches succeed, so a
// camera found without its microphone leaves webcam_ null too.
void WebcamTestViewController::discoverCaptureDevices() {
    auto video = firstCameraDevice(AVCaptureDeviceTypeExternalUnknown, AVMediaTypeVideo);
    if (!video) return;
    auto audio = firstCameraDevice(AVCaptureDeviceTypeBuiltInMicrophone, AVMediaTypeAudio);
    if (!audio) return;
    webcam_ = std::move(video);
    microphone_ = std::move(audio);
}

// Needs both devices. Builds both inputs before touching the session, so a failure of either
// leaves no half-connected session and no preview layer.
void WebcamTestViewController::connectCaptureSession() {
    auto videoInput = AVCaptureDeviceInput::deviceInputWithDevice(webcam_);
    // The microphone is not opened when the camera's input could not be made.
    auto audioInput = videoInput ? AVCaptureDeviceInput::deviceInputWithDevice(microphone_) : nullptr;
    if (!videoInput || !audioInput) {
        hasPermissions_ = false;
        return;
    }
    hasPermissions_ = true;
    captureSession().addInput(std::move(videoInput));
    captureSession().addInput(std::move(audioInput));
    // captureSession_ can be handed over directly here because the addInput calls above have
    // already created it.
    videoPreviewLayer_ = std::make_unique<AVCaptureVideoPreviewLayer>(captureSession_);
    videoPreviewLayer_->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    audioOutput_ = std::make_shared<AVCaptureAudioDataOutput>();
    // Buffers are delivered on the main queue, to this object as the delegate.
    audioOutput_->setSampleBufferDelegate(this, DispatchQueue::main());
    captureSession().addOutput(audioOutput_);
}

void WebcamTestViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(kWebcamViewSize);
    CALayer::layerFor(*view).setBackgroundColor(NSColor::whiteColor());
    setView(view);
}

// Builds the widgets in the picture step's state. The microphone widgets are made here as well,
// but stay hidden until the button is pressed.
void WebcamTestViewController::viewDidLoad() {
    streamView_ = new QWidget(view());
    CALayer::layerFor(*streamView_);
    titleLabel_ = makeLabel(LocalizedString::Webcam::Title::text("VIDEO_TEST_TITLE"), 16);
    titleLabel_->setParent(view());
    nextBtn_ = NSButton::buttonWithTitle(LocalizedString::Webcam::Btn::text("TEST_MIC_BTN"));
    nextBtn_->setParent(view());
    // Makes the Return key press the button.
    nextBtn_->setKeyEquivalent("\r");
    nextBtn_->setHighlighted(true);
    QObject::connect(nextBtn_, &QPushButton::clicked, [this] { nextBtnDidTap(); });
    buildMicStack();
    micStackView_->hide();
    // Comes last because the layout reads the size hints of the title, the button and the
    // microphone stack, which must all exist by then.
    layOutSubviews();
}

// Nests two stacks: the hint above the level bar in a column, and that column to the right of the
// image. With no spacing between them the row is 85 + 325 = 410 wide.
void WebcamTestViewController::buildMicStack() {
    micImage_ = new NSImageView;
    micImage_->setImage(NSImage::imageNamed("mic"));
    micImage_->setImageScaling(NSImageScaling::axesIndependently);
    micImage_->setContentTintColor(NSColor::lightGrayColor());
    micImage_->setFixedSize(kMicImageSide, kMicImageSide);
    micTestHint_ = makeLabel(LocalizedString::Webcam::Msg::text("MIC_TEST_HINT"), 14);
    micTestHint_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    micTestHint_->setWordWrap(true);
    // The hint has the bar's size, so long text wraps within the same width.
    micTestHint_->setFixedSize(kLevelBarSize);
    voiceProgress_ = new VolumeProgressView;
    voiceProgress_->setFixedSize(kLevelBarSize);
    auto* inner = new NSStackView(NSUserInterfaceLayoutOrientation::vertical);
    inner->setAlignment(NSLayoutAttribute::leading);
    inner->setSpacing(kMicStackSpacing);
    inner->addArrangedSubview(micTestHint_);
    inner->addArrangedSubview(voiceProgress_);
    micStackView_ = new NSStackView(NSUserInterfaceLayoutOrientation::horizontal, view());
    micStackView_->setAlignment(NSLayoutAttribute::centerY);
    micStackView_->setSpacing(0);
    micStackView_->addArrangedSubview(micImage_);
    micStackView_->addArrangedSubview(inner);
}

// The picture 0.8 of the view wide at 16:9, centred; the title above its
// left corner, the button below its right corner; the microphone step centred.
void WebcamTestViewController::layOutSubviews() {
    const QSize area = view()->size();
    const int streamWidth = static_cast<int>(area.width() * kStreamWidthShare);
    // For the 650 by 450 view the width is 520 and the height 292.5, cut to 292; the picture's
    // corner is then at (65, 79).
    const int streamHeight = static_cast<int>(streamWidth * kStreamAspect);
    const QRect stream((area.width() - streamWidth) / 2, (area.height() - streamHeight) / 2, streamWidth, streamHeight);
    streamView_->setGeometry(stream);
    const QSize title = titleLabel_->sizeHint();
    // The title starts 20 left of the picture and its lower edge is 20 above it: x = 45, and y =
    // 59 less its own height.
    titleLabel_->setGeometry(stream.left() - kWebcamMargin, stream.top() - kWebcamMargin - title.height(), title.width(),
                             title.height());
    const QSize button = nextBtn_->sizeHint();
    // QRect's right() and bottom() name the last pixel inside, hence the + 1. Here the picture
    // ends at 585 and 371, so the button's right edge is at 605 and its top at 391.
    nextBtn_->setGeometry(stream.right() + 1 + kWebcamMargin - button.width(), stream.bottom() + 1 + kWebcamMargin, button.width(),
                          button.height());
    const QSize mic = micStackView_->sizeHint();
    micStackView_->setGeometry((area.width() - mic.width()) / 2, (area.height() - mic.height()) / 2, mic.width(),
                               mic.height());
}

// Registers on each appearance, paired with the removal in viewWillDisappear, so the test reacts
// to camera changes only while it is on screen.
void WebcamTestViewController::viewWillAppear() {
    NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                    [this](const Notification&) { refresh(); });
    Google4Analytics::sendScreenView("Webcam Test", "WebcamTestViewController");
}

void WebcamTestViewController::viewDidAppear() {
    if (hasPermissions_.value_or(false)) {
        startPreview();
    } else {
        // Reached both when an input could not be made and when no device was found.
        showPermissionReminder();
    }
    // With a device missing there is nothing to test, so the controller closes after presenting
    // the reminder. When only the inputs failed, it stays until the reminder's button dismisses
    // it.
    if (!webcam_ || !microphone_) dismissViewController(*this);
}

void WebcamTestViewController::viewWillDisappear() {
    NotificationCenter::defaultCenter().removeObserver(this, notification::statusDidGet);
    captureSession().stopRunning();
}

// Needs the preview layer, which exists only once connectCaptureSession has succeeded;
// viewDidAppear checks hasPermissions_ for that reason.
void WebcamTestViewController::startPreview() {
    videoPreviewLayer_->setFrame(streamView_->geometry());
    videoPreviewLayer_->becomeLayerOf(*streamView_);
    videoPreviewLayer_->setCornerRadius(20);
    captureSession().startRunning();
}

void WebcamTestViewController::showPermissionReminder() {
    auto reminder = std::make_shared<ReminderViewController>(
        LocalizedString::Str::text(
            "Please open Security Preferences and change the settings to allow us to use your camera and microphone"),
        LocalizedString::Str::text("Open Security Preferences"));
    // The reminder's closure may outlive this controller, so it holds a weak reference and does
    // nothing once the controller is gone. This works only while a shared_ptr owns the controller.
    std::weak_ptr<NSObject> weakTest = weak_from_this();
    reminder->didTapBtnClosure = [weakTest] {
        if (auto test = std::static_pointer_cast<WebcamTestViewController>(weakTest.lock()))
            test->dismissViewController(*test);
    };
    presentViewControllerAsModalWindow(std::move(reminder));
}

// Sets the texts for the step and, for the sound step, hides the picture. The widgets must already
// be built, so this cannot run before viewDidLoad.
void WebcamTestViewController::setStatus(TestStatus status) {
    status_ = status;
    if (status == TestStatus::videoTest) {
        titleLabel_->setText(QString::fromStdString(LocalizedString::Webcam::Title::text("VIDEO_TEST_TITLE")));
        nextBtn_->setText(QString::fromStdString(LocalizedString::Webcam::Btn::text("TEST_MIC_BTN")));
    } else {
        titleLabel_->setText(QString::fromStdString(LocalizedString::Webcam::Title::text("AUDIO_TEST_TITLE")));
        streamView_->hide();
        nextBtn_->setText(QString::fromStdString(LocalizedString::Webcam::Btn::text("TEST_FINISH_BTN")));
    }
    // The new texts have other widths, and the button is placed by its right edge, so everything
    // is measured again.
    layOutSubviews();
}

// The first press finds videoTest and switches to the sound step; the second finds audioTest and
// closes.
void WebcamTestViewController::nextBtnDidTap() {
    if (status_ == TestStatus::audioTest) return dismissViewController(*this);
    setStatus(TestStatus::audioTest);
    micStackView_->show();
}

void WebcamTestViewController::refresh() { dismissViewController(*this); }

void WebcamTestViewController::captureOutput(AVCaptureAudioDataOutput&, const CMSampleBuffer&,
                                             AVCaptureConnection& connection) {
    DispatchQueue::main().async(
        [weakTest = weak_from_this(), channels = connection.audioChannels()] {
            if (auto test = std::static_pointer_cast<WebcamTestViewController>(weakTest.lock()))
                test->updateVoiceLevel(channels);
        });
}

void WebcamTestViewController::updateVoiceLevel(const std::vector<AVCaptureAudioChannel>& channels) {
    // The level is read from the second channel, so with fewer than two the bar keeps its last
    // width. The null check covers buffers that come before the view is loaded.
    if (channels.size() < 2 || !voiceProgress_) return;
    // An average of -12 dB becomes 0.6, which is 195 of the bar's 325 pixels.
    voiceProgress_->setProgress(progressForLevel(channels[1].averagePowerLevel));
}
