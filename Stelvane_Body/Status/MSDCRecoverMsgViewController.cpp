/*
 * Shows a picture, a hint and an OK button in a fixed-size panel, with a red circle fading in and
 * out over the picture. viewDidLoad builds the views; viewWillAppear then subscribes to
 * statusDidGet and schedules the pulse, which needs the circle to exist. Either that notification
 * or OK dismisses the panel, and the subscription is dropped when the view disappears.
 */
#include "Stelvane_Body/Status/MSDCRecoverMsgViewController.h"

#include "Platform/AppKit/CABasicAnimation.h"
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/GraphView.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace {

constexpr int kImage = 300;
constexpr int kCircle = 60;  // 0.2 of the picture
constexpr int kCircleBelowCentre = 35;
constexpr int kMargin = 15;

}  // namespace

MSDCRecoverMsgViewController::~MSDCRecoverMsgViewController() {
    // The notification handler captures this, so any registration still left must go before the
    // object does, even when viewWillDisappear has not run.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MSDCRecoverMsgViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(400, 450);
    CALayer::layerFor(*view).setBackgroundColor(NSColor::whiteColor());
    setView(view);
}

void MSDCRecoverMsgViewController::viewDidLoad() {
    doneButton = NSButton::buttonWithTitle(LocalizedString::Str::text("OK"), NSButton::kReturnKey);
    QObject::connect(doneButton, &QPushButton::clicked, [this] { doneButtonDidTap(); });
    deviceImg = new NSImageView;
    deviceImg->setImage(NSImage::imageNamed("img_qxr_homepage_qxrem"));
    deviceImg->setFixedSize(kImage, kImage);
    tipMsgLabel = new QLabel(QString::fromStdString(LocalizedString::Webcam::Msg::text("RECOVER_MSDC_HINT")));
    tipMsgLabel->setFont(NSFont::systemFontOfSize(16));
    tipMsgLabel->setWordWrap(true);
    tipMsgLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = tipMsgLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(26, 26, 26));
    tipMsgLabel->setPalette(palette);

    auto* column = new QVBoxLayout(view());
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(10);
    // This stretch and the one below the hint share the spare height, which keeps the button at
    // the bottom.
    column->addStretch();
    column->addWidget(deviceImg, 0, Qt::AlignHCenter);
    column->addWidget(tipMsgLabel);
    column->addStretch();
    column->addWidget(doneButton, 0, Qt::AlignRight);

    // As a child of the picture, the circle is placed in the picture's coordinates and moves with
    // it when the layout does.
    circle = new GraphView(deviceImg);
    circle->setDrawHandler([](const QRectF& rect) { strokeCircle(NSColor::redColor(), rect, 5.0); });
    CALayer::layerFor(*circle);  // a view inside a layer-backed view has a layer too
    // Centred across the picture and 35 below its middle: x is (300 - 60) / 2 = 120 and y is 150 +
    // 35 - 30 = 155.
    circle->setGeometry((kImage - kCircle) / 2, kImage / 2 + kCircleBelowCentre - kCircle / 2, kCircle, kCircle);
}

void MSDCRecoverMsgViewController::viewWillAppear() {
    if (NSWindow* shown = window()) shown->setResizable(false);
    Google4Analytics::sendScreenView("MSDC Recover", "MSDCRecoverMsgViewController");
    NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                    [this](const Notification&) { refresh(); });
    DispatchQueue::main().asyncAfter(std::chrono::milliseconds(500),
                                     [weak = weak_from_this()] {
                                         if (auto self = std::dynamic_pointer_cast<MSDCRecoverMsgViewController>(weak.lock()))
                                             self->startPulse();
                                     });
}

void MSDCRecoverMsgViewController::viewWillDisappear() {
    NotificationCenter::defaultCenter().removeObserver(this, notification::statusDidGet);
}

void MSDCRecoverMsgViewController::startPulse() {
    CALayer* layer = CALayer::layerOf(*circle);
    if (!layer) return;
    CABasicAnimation pulse = CABasicAnimation::animationWithKeyPath("opacity");
    pulse.fromValue = 1.0;
    pulse.toValue = 0.0;
    pulse.autoreverses = true;
    pulse.duration = 1.0;
    // One second out and one second back make a two-second cycle, repeated without end.
    pulse.repeatCount = HUGE_VALF;
    pulse.timingFunction = CAMediaTimingFunctionName::EaseIn;
    layer->addAnimation(pulse, std::nullopt);
}
