/*
 * Asks for an administrator's name and password in a modal window and turns the outcome into an
 * Authorization answer. prompt wraps this as a function that builds a panel for each command and
 * runs it on the main queue. While run waits in the modal loop, the OK button calls submit, which
 * either ends the loop with a code or leaves it going for another try; Cancel aborts it.
 */
#include "Platform/AppKit/AuthorizationPanel.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <vector>

namespace {

// Codes that submit ends the modal loop with; run reads any other response as Cancelled.
constexpr NSModalResponse kGranted = 1;
constexpr NSModalResponse kFailed = 2;

// A stack, since a modal loop can start while another one is running; the last entry is the
// innermost panel.
std::vector<AuthorizationPanel*>& runningPanels() {
    static std::vector<AuthorizationPanel*> panels;
    return panels;
}

QLabel* wrappedLabel(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AuthorizationPanel::AuthorizationPanel(const std::string& command, const std::string& suggestedName, Checker checker)
    : checker_(std::move(checker)),
      window_(std::make_shared<NSWindow>()),
      name_(new QLineEdit(QString::fromStdString(suggestedName))),
      password_(new QLineEdit),
      problem_(wrappedLabel("", NSFont::systemFontOfSize(11))),
      ok_(NSButton::buttonWithTitle("OK", NSButton::kReturnKey)),
      cancel_(NSButton::buttonWithTitle("Cancel", NSButton::kEscapeKey)) {
    auto* content = new QWidget;
    content->setFixedWidth(420);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addWidget(wrappedLabel("An administrator's permission is needed.", NSFont::boldSystemFontOfSize(13)));
    layout->addWidget(wrappedLabel("Enter an administrator's name and password to run:", NSFont::systemFontOfSize(11)));
    auto* commandLine = new QLabel(QString::fromStdString(command));
    commandLine->setFont(QFont("monospace", 10));
    commandLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(commandLine);

    password_->setEchoMode(QLineEdit::Password);
    auto* fields = new QFormLayout;
    fields->addRow("User Name:", name_);
    fields->addRow("Password:", password_);
    layout->addLayout(fields);
    problem_->setStyleSheet("color: #c0392b");
    problem_->hide();
    layout->addWidget(problem_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(NSButton::kSpacing);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    QObject::connect(ok_, &NSButton::clicked, [this] { submit(); });
    QObject::connect(cancel_, &NSButton::clicked, [] { NSApplication::shared().abortModal(); });

    window_->setTitle("Authorization");
    window_->setContentView(content);
    window_->setResizable(false);
}

AuthorizationPanel::~AuthorizationPanel() = default;

Authorization::Answer AuthorizationPanel::run() {
    (name_->text().isEmpty() ? name_ : password_)->setFocus();
    // The pointer is listed only around the modal loop and is taken off before the panel can be
    // destroyed.
    runningPanels().push_back(this);
    const NSModalResponse response = NSApplication::shared().runModalForWindow(*window_);
    runningPanels().pop_back();
    window_->close();
    if (response == kGranted) return Authorization::Answer::Granted;
    return response == kFailed ? Authorization::Answer::Failed : Authorization::Answer::Cancelled;
}

void AuthorizationPanel::submit() {
    const bool accepted = checker_(name_->text().toStdString(), password_->text().toStdString());
    // Emptied after each check, whatever the result, so a retry starts with a blank field; the
    // name stays.
    password_->clear();
    if (accepted) return NSApplication::shared().stopModalWithCode(kGranted);
    // Counted over the panel's whole life; the try that reaches kAttempts ends the loop, so the
    // message below shows only while a try is left.
    if (++wrongTries_ == kAttempts) return NSApplication::shared().stopModalWithCode(kFailed);
    problem_->setText("The name or password is not right. Try again.");
    problem_->show();
    password_->setFocus();
}

Authorization::Prompt AuthorizationPanel::prompt(std::string suggestedName, Checker checker) {
    return [suggestedName = std::move(suggestedName), checker = std::move(checker)](const std::string& command) {
        auto answer = Authorization::Answer::Cancelled;
        // sync holds the caller until the panel has closed, so the captured references stay valid
        // and answer is set before it is returned.
        DispatchQueue::main().sync([&] { answer = AuthorizationPanel(command, suggestedName, checker).run(); });
        return answer;
    };
}

AuthorizationPanel* AuthorizationPanel::running() { return runningPanels().empty() ? nullptr : runningPanels().back(); }
