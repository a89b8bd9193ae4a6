/*
 * Runs a password dialog that copies a bundled kernel extension into the extensions folder and
 * loads it, both through sudo. The constructor looks up the bundle, loadView builds and wires the
 * widgets, and viewDidLoad fills in the texts. OK and Return in the password field both lead to
 * installDriver, which either keeps the dialog for another try or ends it through closeDialog.
 * Cancel takes the same closing path and then terminates the application.
 */
#include "Stelvane_Body/Shell/UserPermissionViewController.h"

#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Stelvane_Body/Device/RunWithSudo.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr const char* kTitle = "Quorvik wants to make changes.";
constexpr const char* kDescription = "Enter your password to allow this.";
constexpr const char* kNoDriverDescription = "This application holds no driver to install.";
constexpr const char* kAlertMessage = "VELMORA";
constexpr const char* kRemountAdvice = "Please unmount devices and mount again";
constexpr int kWidth = 440;
constexpr int kHeight = 196;
constexpr int kIconSide = 64;
constexpr int kFieldWidth = 220;

// The label has no parent yet; adding it to the grid in loadView gives it to the view, which then
// deletes it.
QLabel* caption() {
    auto* label = new QLabel;
    label->setFont(NSFont::systemFontOfSize(13));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* field() {
    auto* edit = new QLineEdit;
    edit->setFont(NSFont::systemFontOfSize(13));
    edit->setFixedWidth(kFieldWidth);
    return edit;
}

// The outcome of a try, in a modal alert with the one localized button.
void showOutcome(const std::string& text) {
    NSAlert alert;
    alert.setMessageText(kAlertMessage);
    alert.setInformativeText(text);
    alert.addButtonWithTitle(LocalizedString::Str::text("OK"));
    alert.runModal();
}

}  // namespace

UserPermissionViewController::UserPermissionViewController() {
    // When the lookup finds nothing kextPath stays empty, and both viewDidLoad and installDriver
    // test for that.
    if (auto path = Bundle::main()->pathForResource(kResourceName, kResourceType)) kextPath = path->string();
}

void UserPermissionViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(kWidth, kHeight);
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(20, 20, 20, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);

    icon_ = new NSImageView;
    icon_->setFixedSize(kIconSide, kIconSide);
    // Spans rows 0 to 3, beside the title, the description and the two fields.
    grid->addWidget(icon_, 0, 0, 4, 1, Qt::AlignTop);

    permissionTitleLabel = new QLabel;
    permissionTitleLabel->setFont(NSFont::boldSystemFontOfSize(13));
    permissionDescriptionLabel = new QLabel;
    permissionDescriptionLabel->setFont(NSFont::systemFontOfSize(11));
    permissionDescriptionLabel->setWordWrap(true);
    permissionDescriptionLabel->setContentsMargins(0, 0, 0, 10);  // set apart from the fields
    grid->addWidget(permissionTitleLabel, 0, 1, 1, 2);
    grid->addWidget(permissionDescriptionLabel, 1, 1, 1, 2);

    userNameLabel = caption();
    userNameText = field();
    passwordLabel = caption();
    passwordText = field();
    passwordText->setEchoMode(QLineEdit::Password);
    grid->addWidget(userNameLabel, 2, 1);
    grid->addWidget(userNameText, 2, 2, Qt::AlignLeft);
    grid->addWidget(passwordLabel, 3, 1);
    grid->addWidget(passwordText, 3, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    // Row 4 holds nothing and takes the spare height, which keeps the buttons in row 5 at the
    // bottom edge.
    grid->setRowStretch(4, 1);

    btnCancel = NSButton::buttonWithTitle("", NSButton::kEscapeKey);
    // Drawn as the default; Return is the password field's own action.
    btnOK = new QPushButton;
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btnCancel, btnOK}) {
        button->setMinimumWidth(84);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 5, 0, 1, 3);

    // The lambdas hold a bare this, so the controller must be alive whenever these widgets can
    // emit.
    QObject::connect(btnOK, &QPushButton::clicked, [this] { btnOK_Click(); });
    QObject::connect(passwordText, &QLineEdit::returnPressed, [this] { passwordText_PressEnter(); });
    QObject::connect(btnCancel, &QPushButton::clicked, [this] { btnCancel_Click(); });
    setView(view);
}

void UserPermissionViewController::viewDidLoad() {
    icon_->setImage(NSImage::imageNamed(NSImageNameApplicationIcon));
    permissionTitleLabel->setText(kTitle);
    permissionDescriptionLabel->setText(kDescription);
    userNameLabel->setText("User Name:");
    passwordLabel->setText("Password:");
    userNameText->setText(QString::fromStdString(ProcessInfo::processInfo().userName()));
    // For display only: installDriver passes on the password and does not read this field.
    userNameText->setReadOnly(true);
    btnCancel->setText("Cancel");
    btnOK->setText("OK");
    // Nothing could be installed: say so rather than ask for a password in vain.
    if (!kextPath) {
        permissionDescriptionLabel->setText(kNoDriverDescription);
        btnOK->setEnabled(false);
    }
}

void UserPermissionViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("User Permission", "UserPermissionViewController");
}

// A failed copy, whatever its cause, leaves the dialog open for another try;
// after a copy the dialog closes with the remount advice, however the load went.
void UserPermissionViewController::installDriver() {
    const std::string password = passwordText->text().toStdString();
    // Disabling OK does not stop Return in the password field from getting here, so the bundle is
    // tested again before kextPath is dereferenced.
    if (!kextPath) return;
    // The source is a directory, hence -r, and it keeps its name inside the destination:
    // Tarnwick.kext lands at /Library/Extensions/Tarnwick.kext, the path given to kextload below.
    // The resource name, the folder and kInstalledBundle must therefore change together.
    const std::int32_t copied = runWithSudo({"cp", "-r", *kextPath, kDestinationFolder}, password);
    Log::line("cpResult = " + std::to_string(copied));
    if (copied != 0) {
        showOutcome(LocalizedString::Str::text("Incorrect password."));
        return;
    }
    const std::int32_t loaded = runWithSudo({"kextload", kInstalledBundle}, passwordText->text().toStdString());
    Log::line("loadResult = " + std::to_string(loaded));
    showOutcome(kRemountAdvice);
    closeDialog();
}

void UserPermissionViewController::btnCancel_Click() {
    // Cancelling ends the whole application, not just the dialog; the window and its modal session
    // are dealt with first.
    closeDialog();
    NSApplication::shared().terminate();
}

void UserPermissionViewController::closeDialog() {
    // The view must be in a window when this runs. In AppKit closing a window does not by itself
    // end its modal session, hence the abortModal that follows.
    window()->close();
    NSApplication::shared().abortModal();
}
