#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The unlock dialog's window. An opener sets openStorageAfterUnlock (and
// isUnlockForFirmwareUpgrade, currentCmdDic where its caller says so), calls
// runModal and reads unlockResult once it returns.
class PasswordEnterWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "PasswordEnterWindowController";

    using NSWindowController::NSWindowController;

    // This window scene and the content's own scene for presenting it.
    static void registerScenes(NSStoryboard& storyboard);
    // The dialog of the storyboard "Main", run application-modally.
    static void runModal();
};
