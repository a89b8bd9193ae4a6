#pragma once

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSObject.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

inline constexpr NSModalResponse NSAlertFirstButtonReturn = 1000;
inline constexpr NSModalResponse NSAlertSecondButtonReturn = 1001;
inline constexpr NSModalResponse NSAlertThirdButtonReturn = 1002;

// A modal message with buttons; the first button is the default one (Return),
// a later one titled "Cancel" answers Escape. Without buttons of its own it shows "OK".
class NSAlert : public NSObject {
public:
    NSAlert();
    ~NSAlert() override;

    const std::string& messageText() const { return messageText_; }
    void setMessageText(std::string text) { messageText_ = std::move(text); }
    const std::string& informativeText() const { return informativeText_; }
    void setInformativeText(std::string text) { informativeText_ = std::move(text); }

    NSButton* addButtonWithTitle(const std::string& title);
    const std::vector<NSButton*>& buttons() const { return buttons_; }

    // NSAlertFirstButtonReturn + the button's position, or NSModalResponseAbort
    // when the window is closed otherwise.
    NSModalResponse runModal();
    // The alert being run innermost, or nullptr (for tests that answer alerts).
    static NSAlert* runningAlert();
    const std::shared_ptr<NSWindow>& window() const { return window_; }

private:
    void layOut();

    std::string messageText_;
    std::string informativeText_;
    std::shared_ptr<NSWindow> window_;
    QWidget* content_;
    std::vector<NSButton*> buttons_;
};
