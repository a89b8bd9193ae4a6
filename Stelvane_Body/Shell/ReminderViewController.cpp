#include "Stelvane_Body/Shell/ReminderViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Stelvane_Body/Device/Shell.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

ReminderViewController::ReminderViewController(const std::string& text, const std::string& buttonTitle) {
    setTitle("");
    reminderLabel()->setText(QString::fromStdString(text));
    confirmButton()->setText(QString::fromStdString(buttonTitle));
}

// Until the view has loaded, the label and the button are the controller's own.
ReminderViewController::~ReminderViewController() {
    if (!isViewLoaded()) {
        delete reminderLabel_;
        delete confirmButton_;
    }
}

QLabel* ReminderViewController::reminderLabel() {
    if (!reminderLabel_) {
        reminderLabel_ = new QLabel;
        reminderLabel_->setWordWrap(true);
        reminderLabel_->setFont(NSFont::systemFontOfSize(14));
        QPalette palette = reminderLabel_->palette();
        palette.setColor(QPalette::WindowText, QColor(26, 26, 26));
        reminderLabel_->setPalette(palette);
    }
    return reminderLabel_;
}

QPushButton* ReminderViewController::confirmButton() {
    if (!confirmButton_) {
        confirmButton_ = NSButton::buttonWithTitle("", NSButton::kReturnKey);
        QObject::connect(confirmButton_, &QPushButton::clicked, [this] { didTapOpenSecurityPreferenceBtn(); });
    }
    return confirmButton_;
}

void ReminderViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(250, 150);  // grows with a long text
    CALayer::layerFor(*view).setBackgroundColor(NSColor::whiteColor());
    setView(view);
}

void ReminderViewController::viewDidLoad() {
    reminderLabel()->setParent(view());
    confirmButton()->setParent(view());
    layOutSubviews();
}

// The text centred 7.5 points above the middle, 30 points in from either side;
// the button 15 points in from the bottom right corner. A text too long for
// 150 points makes the view taller rather than run into the button.
void ReminderViewController::layOutSubviews() {
    constexpr int kWidth = 250;
    constexpr int kTextInset = 30;
    constexpr int kButtonInset = 15;
    constexpr int kGap = 8;
    const int textWidth = kWidth - 2 * kTextInset;
    const int textHeight = reminderLabel_->heightForWidth(textWidth);
    const QSize button = confirmButton_->sizeHint();
    // Half the height must hold 7.5 points, half the text, the gap, the button and its inset.
    const int needed = static_cast<int>(std::ceil(2 * (7.5 + textHeight / 2.0 + kGap + button.height() + kButtonInset)));
    const int height = std::max(150, needed);
    view()->setFixedSize(kWidth, height);
    reminderLabel_->setGeometry(kTextInset, static_cast<int>(height / 2.0 - 7.5 - textHeight / 2.0), textWidth,
                                textHeight);
    confirmButton_->setGeometry(kWidth - kButtonInset - button.width(), height - kButtonInset - button.height(),
                                button.width(), button.height());
}

void ReminderViewController::didTapOpenSecurityPreferenceBtn() {
    if (confirmButton_->text().toStdString() == LocalizedString::Str::text("Open Security Preferences")) {
        const auto opened = Shell::run("open x-apple.systempreferences:com.apple.preference.security");
        if (opened.status != 0) {
            NSAlert alert;
            alert.setMessageText(LocalizedString::Str::text("Fail"));
            alert.addButtonWithTitle(LocalizedString::Str::text("OK"));
            alert.runModal();
            return;
        }
    }
    if (didTapBtnClosure) didTapBtnClosure();
    dismissViewController(*this);
}
