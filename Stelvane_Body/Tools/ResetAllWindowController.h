#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The reset-all dialog's window; its content is a ResetAllViewController.
class ResetAllWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "ResetAllWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);
};
