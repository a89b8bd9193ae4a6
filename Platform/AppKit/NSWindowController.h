#pragma once

#include "Platform/AppKit/NSResponder.h"

#include <memory>

class NSViewController;
class NSWindow;

class NSWindowController : public NSResponder {
public:
    NSWindowController() = default;
    // initWithWindow: the controller takes the window as its own.
    explicit NSWindowController(std::shared_ptr<NSWindow> window);
    ~NSWindowController() override;
    NSWindowController(const NSWindowController&) = delete;
    NSWindowController& operator=(const NSWindowController&) = delete;

    const std::shared_ptr<NSWindow>& window() const { return window_; }
    void setWindow(std::shared_ptr<NSWindow> window);
    NSViewController* contentViewController() const;

    // After a storyboard has made the window with its content.
    virtual void windowDidLoad() {}

    void showWindow();
    void close();

private:
    std::shared_ptr<NSWindow> window_;
};
