#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The password dialog's window; its content is a PasswordSettingViewController.
class PasswordSettingWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "PasswordSettingWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);
};
