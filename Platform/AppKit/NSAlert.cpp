/*
 * Builds a message window from texts and buttons and runs it as a modal session. Each button ends
 * the innermost session with a code made from its position, and runModal() returns that code. The
 * layout is put off until the first run, so texts and buttons are to be set before it. Alerts
 * being run form a stack, as one may open while another waits.
 */
#include "Platform/AppKit/NSAlert.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The innermost alert is at the back. Nested runs return in reverse order, so each one pops its
// own entry.
std::vector<NSAlert*>& runningAlerts() {
    static std::vector<NSAlert*> alerts;
    return alerts;
}

QLabel* alertLabel(const std::string& text, const QFont& font) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setTextFormat(Qt::PlainText);  // an alert's texts are plain, whoever wrote them
    label->setFont(font);
    label->setWordWrap(true);
    label->setMinimumWidth(260);
    return label;
}

}  // namespace

NSAlert::NSAlert() : window_(std::make_shared<NSWindow>()), content_(new QWidget) {
    window_->setContentView(content_);
    window_->setResizable(false);
}

NSAlert::~NSAlert() = default;

NSButton* NSAlert::addButtonWithTitle(const std::string& title) {
    auto* button = NSButton::buttonWithTitle(title);
    // Owned by the content view from the start, even if the alert is never run and the button
    // never reaches a layout.
    button->setParent(content_);
    // Taken before the button joins the list, so the size is its position: a third button answers
    // 1000 + 2 = 1002.
    const NSModalResponse response = NSAlertFirstButtonReturn + static_cast<NSModalResponse>(buttons_.size());
    QObject::connect(button, &NSButton::clicked, [response] { NSApplication::shared().stopModalWithCode(response); });
    // Position comes before title: a first button called "Cancel" gets Return, not Escape.
    if (buttons_.empty()) button->setKeyEquivalent(NSButton::kReturnKey);
    else if (title == "Cancel") button->setKeyEquivalent(NSButton::kEscapeKey);
    buttons_.push_back(button);
    return button;
}

// The application's icon on the left, when it has one, beside the texts.
void NSAlert::layOut() {
    auto* columns = new QHBoxLayout(content_);
    columns->setContentsMargins(20, 20, 20, 16);
    columns->setSpacing(16);
    if (auto icon = NSImage::imageNamed(NSImageNameApplicationIcon)) {
        auto* iconView = new NSImageView;
        iconView->setImage(std::move(icon));
        iconView->setFixedSize(56, 56);
        columns->addWidget(iconView, 0, Qt::AlignTop);
    }
    auto* layout = new QVBoxLayout;
    layout->setSpacing(8);
    columns->addLayout(layout);
    layout->addWidget(alertLabel(messageText_, NSFont::boldSystemFontOfSize(13)));
    if (!informativeText_.empty()) layout->addWidget(alertLabel(informativeText_, NSFont::systemFontOfSize(11)));
    layout->addStretch();
    auto* row = new QHBoxLayout;
    row->setSpacing(NSButton::kSpacing);
    row->addStretch();
    // The first button, the default one, sits on the right.
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        (*it)->setMinimumWidth(80);
        row->addWidget(*it);
    }
    layout->addSpacing(8);
    layout->addLayout(row);
}

NSModalResponse NSAlert::runModal() {
    if (buttons_.empty()) addButtonWithTitle("OK");
    // A widget takes only one layout, so a second run uses the one already there.
    if (!content_->layout()) layOut();
    runningAlerts().push_back(this);
    const NSModalResponse response = NSApplication::shared().runModalForWindow(*window_);
    runningAlerts().pop_back();
    // The end of the modal session leaves the window on screen, so it is closed here.
    window_->close();
    return response;
}

NSAlert* NSAlert::runningAlert() { return runningAlerts().empty() ? nullptr : runningAlerts().back(); }
