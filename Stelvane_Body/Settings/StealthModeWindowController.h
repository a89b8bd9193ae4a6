#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The window of the stealth mode dialog; its content does the work.
class StealthModeWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "StealthModeWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);
};
