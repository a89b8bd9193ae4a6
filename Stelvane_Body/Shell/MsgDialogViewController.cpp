#include "Stelvane_Body/Shell/MsgDialogViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/LocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

std::string msgDialogTitle;
std::string msgDialogText;
bool msgDialogSuccess = false;

void MsgDialogViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(400, 150);
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(24, 22, 20, 16);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);

    MsgIcon = new NSImageView;
    MsgIcon->setFixedSize(52, 52);
    grid->addWidget(MsgIcon, 0, 0, 2, 1, Qt::AlignTop);

    MsgTitle = new QLabel;
    MsgTitle->setFont(NSFont::boldSystemFontOfSize(15));
    MsgText = new QLabel;
    MsgText->setFont(NSFont::systemFontOfSize(13));
    MsgText->setWordWrap(true);
    QPalette textPalette = MsgText->palette();
    textPalette.setColor(QPalette::WindowText, QColor(51, 51, 51));
    MsgText->setPalette(textPalette);
    grid->addWidget(MsgTitle, 0, 1);
    grid->addWidget(MsgText, 1, 1, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    buttonCancel = new QPushButton;
    buttonOK = new QPushButton;
    buttonOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {buttonCancel, buttonOK}) {
        button->setMinimumWidth(84);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 2, 0, 1, 2);
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { ButtonCancel_Click(); });
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { ButtonOK_Click(); });
    setView(view);
}

void MsgDialogViewController::viewDidLoad() {
    buttonOK->setText(QString::fromStdString(LocalizedString::Str::text("OK")));
    buttonCancel->setText(QString::fromStdString(LocalizedString::Str::text("Cancel")));
    MsgText->setText(QString::fromStdString(msgDialogText));
    // Read once: the next opener that sets no text must not show this one.
    msgDialogText.clear();
    MsgIcon->setImage(NSImage::imageNamed(msgDialogSuccess ? "successIcon" : "failIcon"));
    CALayer::layerFor(*view()).setBackgroundColor(NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1));
}

void MsgDialogViewController::viewWillAppear() { Google4Analytics::sendScreenView("Dialog", "MsgDialogViewController"); }

void MsgDialogViewController::viewDidAppear() {
    window()->setTitle("");
    MsgTitle->setText(QString::fromStdString(msgDialogTitle));
}

void MsgDialogViewController::closeDialog() {
    window()->close();
    NSApplication::shared().abortModal();
}
