/*
 * Registers the sync window with its content controller, so the storyboard can open it by
 * kIdentifier.
 */
#include "Stelvane_Body/Settings/SyncTimeWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Settings/SyncTimeViewController.h"

void SyncTimeWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<SyncTimeWindowController, SyncTimeViewController>(kIdentifier);
}
