/*
 * Fills the common message layout with the time-lapse question and passes the answer on through
 * two closures. loadView has to run first, as it sets the outlets that viewDidLoad writes to.
 */
#include "Stelvane_Body/Settings/TimeLapseWarningViewController.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/MessageDialogLayout.h"
#include "Stelvane_Body/Shell/QtText.h"

#include <QLabel>
#include <QPushButton>

namespace {

}  // namespace

void TimeLapseWarningViewController::loadView() {
    // Besides returning the layout, make fills in buttonCancel and buttonOK, which are null until
    // then, so it must come before the lines that use them.
    const auto layout = MessageDialogLayout::make({420, 160}, buttonCancel, buttonOK);
    warningImage = layout.icon;
    timeLapseTitle = layout.title;
    timeLapseWarningMsg = layout.text;
    warningImage->setImage(NSImage::imageNamed("warningIcon"));  // the storyboard's picture
    buttonCancel->setText(qs(LocalizedString::Str::text("Cancel")));
    buttonOK->setText(qs(LocalizedString::Str::text("OK")));
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { didClickOkButton(); });
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { didClickCancelButton(); });
    setView(layout.view);
}

void TimeLapseWarningViewController::viewDidLoad() {
    timeLapseTitle->setText(qs(LocalizedString::Str::text("Time-Lapse Video")));
    timeLapseWarningMsg->setText(
        qs(LocalizedString::Str::text("Switch to Time-lapse?\nSettings limited in Time-lapse mode.")));
}

void TimeLapseWarningViewController::didClickOkButton() {
    closeDialog();
    // An unset closure is skipped, since calling an empty std::function throws; the same holds for
    // Cancel, so the opener may set just one of them.
    if (clickOKClosure) clickOKClosure();
}

void TimeLapseWarningViewController::didClickCancelButton() {
    if (clickCancleClosure) clickCancleClosure();
    closeDialog();
}

void TimeLapseWarningViewController::closeDialog() {
    window()->close();
    NSApplication::shared().abortModal();
}
