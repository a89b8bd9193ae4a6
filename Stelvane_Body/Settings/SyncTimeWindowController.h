#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The window of the time sync dialog; its content does the work.
class SyncTimeWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "SyncTimeWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);
};
