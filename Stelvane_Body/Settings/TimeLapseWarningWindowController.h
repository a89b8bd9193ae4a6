#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The window of the confirmation shown before a camera switches to time-lapse recording.
class TimeLapseWarningWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "TimeLapseWarningWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);
};
