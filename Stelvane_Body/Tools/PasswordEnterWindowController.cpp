/*
 * Registers the unlock dialog's scenes and runs its window modally; runModal relies on kIdentifier
 * having been registered with the storyboard named Main beforehand.
 */
#include "Stelvane_Body/Tools/PasswordEnterWindowController.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"

void PasswordEnterWindowController::registerScenes(NSStoryboard& storyboard) {
    storyboard.registerWindowController<PasswordEnterWindowController, PasswordEnterViewControl>(kIdentifier);
    storyboard.registerController<PasswordEnterViewControl>(PasswordEnterViewControl::kSceneIdentifier);
}

void PasswordEnterWindowController::runModal() {
    auto loaded = NSStoryboard::storyboardWithName("Main").instantiateController<NSWindowController>(kIdentifier);
    // Without the scene or its window no dialog runs, and the opener finds unlockResult as it was.
    if (!loaded || !loaded->window()) return;
    PasswordEnterWindowController controller(loaded->window());
    NSApplication::shared().runModalForWindow(*loaded->window());
}
