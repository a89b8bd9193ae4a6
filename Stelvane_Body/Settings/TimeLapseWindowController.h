#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The window of the time-lapse schedule dialog, with no title.
class TimeLapseWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "TimeLapseWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);

    void windowDidLoad() override;
};
