/*
 * Holds a window through a shared pointer, passes show and close on to it, and keeps the window's
 * raw back pointer in step. Without a window the calls do nothing.
 */
#include "Platform/AppKit/NSWindowController.h"

#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"

NSWindowController::NSWindowController(std::shared_ptr<NSWindow> window) { setWindow(std::move(window)); }

NSWindowController::~NSWindowController() { setWindow(nullptr); }

void NSWindowController::setWindow(std::shared_ptr<NSWindow> window) {
    // Cleared only if it still names this controller, as another may have taken the window since.
    if (window_ && window_->windowController_ == this) window_->windowController_ = nullptr;
    window_ = std::move(window);
    if (window_) window_->windowController_ = this;
}

NSViewController* NSWindowController::contentViewController() const {
    return window_ ? window_->contentViewController().get() : nullptr;
}

void NSWindowController::showWindow() {
    if (window_) window_->makeKeyAndOrderFront();
}

void NSWindowController::close() {
    if (window_) window_->close();
}
