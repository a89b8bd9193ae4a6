/*
 * Shows a message passed through three globals. The opener fills them, loadView builds the
 * widgets, viewDidLoad takes the text and icon, and viewDidAppear takes the title. Both buttons
 * end in closeDialog, which also ends the modal run.
 */
#include "Stelvane_Body/Shell/MsgDialogViewController.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/MessageDialogLayout.h"

#include <QLabel>
#include <QPushButton>

std::string msgDialogTitle;
std::string msgDialogText;
bool msgDialogSuccess = false;

void MsgDialogViewController::loadView() {
    // make fills buttonCancel and buttonOK, so the click connections below must come after it.
    const auto layout = MessageDialogLayout::make({400, 150}, buttonCancel, buttonOK);
    MsgIcon = layout.icon;
    MsgTitle = layout.title;
    MsgText = layout.text;
    QPalette textPalette = MsgText->palette();
    textPalette.setColor(QPalette::WindowText, QColor(51, 51, 51));
    MsgText->setPalette(textPalette);
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { ButtonCancel_Click(); });
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { ButtonOK_Click(); });
    setView(layout.view);
}

void MsgDialogViewController::viewDidLoad() {
    buttonOK->setText(QString::fromStdString(LocalizedString::Str::text("OK")));
    buttonCancel->setText(QString::fromStdString(LocalizedString::Str::text("Cancel")));
    MsgText->setText(QString::fromStdString(msgDialogText));
    // Read once: the next opener that sets no text must not show this one.
    msgDialogText.clear();
    MsgIcon->setImage(NSImage::imageNamed(msgDialogSuccess ? "successIcon" : "failIcon"));
}

void MsgDialogViewController::viewWillAppear() { Google4Analytics::sendScreenView("Dialog", "MsgDialogViewController"); }

void MsgDialogViewController::viewDidAppear() {
    window()->setTitle("");
    // The title is read here, later than the text, so it must keep its value until the dialog
    // appears. Unlike the text it is not cleared.
    MsgTitle->setText(QString::fromStdString(msgDialogTitle));
}

void MsgDialogViewController::closeDialog() {
    window()->close();
    // Closing the window does not by itself end a modal session; this lets the opener's
    // runModalForWindow return.
    NSApplication::shared().abortModal();
}
