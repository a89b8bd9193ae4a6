#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The message dialog's window. Openers set msgDialogSuccess, msgDialogTitle and
// msgDialogText, then call showFromMainStoryboard, which returns once the user
// has pressed OK or Cancel.
class MsgDialogWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "MsgDialogWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);
    // The dialog of storyboard "Main", run application-modally.
    static void showFromMainStoryboard();

    // Takes the window as its own and runs it application-modally.
    void showModal(const std::shared_ptr<NSWindow>& window);
};
