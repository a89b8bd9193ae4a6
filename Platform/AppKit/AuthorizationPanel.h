#pragma once

#include "Platform/AppKit/NSButton.h"
#include "Platform/Foundation/Authorization.h"

#include <functional>
#include <memory>
#include <string>

class NSWindow;
class QLabel;
class QLineEdit;

// The authorisation window of the simulated host: before a command runs as
// administrator it asks for an administrator's name and password. Whoever
// installs it checks what was typed, so the program that asked never sees
// it. Three wrong tries fail the request; Cancel or closing the window
// cancels it.
class AuthorizationPanel {
public:
    using Checker = std::function<bool(const std::string& name, const std::string& password)>;
    static constexpr int kAttempts = 3;

    AuthorizationPanel(const std::string& command, const std::string& suggestedName, Checker checker);
    ~AuthorizationPanel();
    AuthorizationPanel(const AuthorizationPanel&) = delete;
    AuthorizationPanel& operator=(const AuthorizationPanel&) = delete;

    // Shows the panel application-modal and gives the answer. Main thread.
    Authorization::Answer run();

    // For Authorization::setPrompt: a panel run on the main queue, whichever thread asks.
    static Authorization::Prompt prompt(std::string suggestedName, Checker checker);
    // The panel being shown, or nullptr (for tests that answer it).
    static AuthorizationPanel* running();

    QLineEdit* nameField() const { return name_; }
    QLineEdit* passwordField() const { return password_; }
    QLabel* problemLabel() const { return problem_; }
    NSButton* okButton() const { return ok_; }
    NSButton* cancelButton() const { return cancel_; }
    const std::shared_ptr<NSWindow>& window() const { return window_; }

private:
    void submit();

    Checker checker_;
    std::shared_ptr<NSWindow> window_;
    QLineEdit* name_;
    QLineEdit* password_;
    QLabel* problem_;
    NSButton* ok_;
    NSButton* cancel_;
    int wrongTries_ = 0;
};
