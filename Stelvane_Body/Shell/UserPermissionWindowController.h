#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The window of the driver-install dialog, a scene of the storyboard "Main"
// that no code of the application opens.
class UserPermissionWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "UserPermissionWindowController";

    static void registerScene(NSStoryboard& storyboard);
};
