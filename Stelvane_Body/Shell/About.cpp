/*
 * Shows the About window and answers its two buttons and the pointer. loadView builds the widgets,
 * viewWillAppear fills in the version and the notice and starts tracking the pointer over OK, and
 * viewWillLayout colours the background. The Statement button makes this controller the data
 * source of the shared preview panel, which gets the file to show from
 * previewPanelPreviewItemAtIndex.
 */
#include "Stelvane_Body/Shell/About.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSTrackingArea.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/QuickLook/QLPreviewPanel.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

QLabel* centredLabel(const QFont& font, QColor colour) {
    auto* label = new QLabel;
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Wrapping keeps a long notice inside the fixed window: 340 less two margins of 28 leaves 284
    // for the text.
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Touches only the fill and the border, so the corner radius that loadView gave the button stays
// as it is when the pointer enters and leaves.
void styleButton(QPushButton& button, const NSColor& background, const NSColor& border) {
    CALayer& layer = CALayer::layerFor(button);
    layer.setBackgroundColor(background);
    layer.setBorderWidth(1);
    layer.setBorderColor(border);
}

}  // namespace

void About::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<NSWindowController, About>(kIdentifier);
}

void About::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(340, 318);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(6);

    auto* icon = new NSImageView;
    icon->setImage(NSImage::imageNamed(NSImageNameApplicationIcon));
    icon->setFixedSize(96, 96);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(6);

    versionInfo = centredLabel(NSFont::boldSystemFontOfSize(17), QColor(26, 26, 26));
    // Despite its name, versionInfo shows the application's name, or nothing if the bundle has
    // none; the version goes into CurrentVersionField.
    versionInfo->setText(QString::fromStdString(Bundle::main()->name().value_or("")));
    CurrentVersionField = centredLabel(NSFont::systemFontOfSize(12), QColor(90, 90, 90));
    Copyright = centredLabel(NSFont::systemFontOfSize(11), QColor(120, 120, 120));
    layout->addWidget(versionInfo);
    layout->addWidget(CurrentVersionField);
    layout->addSpacing(8);
    layout->addWidget(Copyright);

    auto* statement = new QPushButton("Statement");
    statement->setFlat(true);
    statement->setCursor(Qt::PointingHandCursor);
    statement->setFont(NSFont::systemFontOfSize(12));
    QPalette linkPalette = statement->palette();
    linkPalette.setColor(QPalette::ButtonText, NSColor::systemBlueColor().qColor());
    statement->setPalette(linkPalette);
    QObject::connect(statement, &QPushButton::clicked, [this] { openFileWithSender(); });
    layout->addWidget(statement, 0, Qt::AlignHCenter);
    layout->addStretch();

    okBtn = new QPushButton("OK");
    okBtn->setFlat(true);
    okBtn->setFixedSize(96, 28);
    CALayer::layerFor(*okBtn).setCornerRadius(6);
    QObject::connect(okBtn, &QPushButton::clicked, [this] { closeAbout(); });
    layout->addWidget(okBtn, 0, Qt::AlignHCenter);

    // Called for its effect and not its result: it gives the view a layer, which viewWillLayout
    // looks up with layerOf. Without a layer the background colour would be skipped.
    CALayer::layerFor(*view);
    setView(view);
}

void About::viewWillAppear() {
    Google4Analytics::sendScreenView("About", "About");
    window()->setTitle("");
    const auto version = Bundle::main()->shortVersion();
    // A bundle without a version is treated as a programming error and throws, instead of showing
    // the caption with no number.
    if (!version) throw std::logic_error("The bundle has no CFBundleShortVersionString");
    CurrentVersionField->setText(QString::fromStdString(LocalizedString::Str::text("Version") + " " + *version));
    Copyright->setText(QString::fromStdString(LocalizedString::Copyright::text()));
    // The area is OK's own rectangle and reports to this controller, which leads to mouseEntered
    // and mouseExited. It needs okBtn, so loadView must have run.
    NSTrackingArea::addTrackingArea(*okBtn, okBtn->rect(), NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways,
                                    this);
    // The resting look, with the same border that mouseExited puts back.
    CALayer& layer = CALayer::layerFor(*okBtn);
    layer.setBorderWidth(1);
    layer.setBorderColor(NSColor::lightGrayColor());
}

void About::viewWillLayout() {
    if (CALayer* layer = CALayer::layerOf(*view())) layer->setBackgroundColor(NSColor::colorNamed("AboutViewControllerBgColor"));
}

void About::mouseEntered(const NSEvent&) {
    styleButton(*okBtn, NSColor::colorWithRed(0, 122 / 255.0, 1.0, 1), NSColor::clearColor());
}

void About::mouseExited(const NSEvent&) { styleButton(*okBtn, NSColor::clearColor(), NSColor::lightGrayColor()); }

void About::closeAbout() { window()->close(); }

void About::openFileWithSender() {
    QLPreviewPanel* panel = QLPreviewPanel::sharedPreviewPanel();
    if (!panel) return;
    // The cast goes sideways from the view controller to its data source interface and shares
    // ownership. The controller must be owned by a shared_ptr, or shared_from_this throws.
    panel->setDataSource(std::dynamic_pointer_cast<QLPreviewPanelDataSource>(shared_from_this()));
    panel->makeKeyAndOrderFront();
}

// The index is ignored because the panel is told of just one item. A bundle without the document
// throws.
std::filesystem::path About::previewPanelPreviewItemAtIndex(QLPreviewPanel&, long) {
    auto statement = Bundle::main()->urlForResource("Statement", "txt");
    if (!statement) throw std::logic_error("The bundle has no Statement document");
    return *statement;
}
