#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The reset-to-defaults dialog's window; its content is a ResetDefaultViewController.
class ResetDefaultWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "ResetDefaultWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);
};
