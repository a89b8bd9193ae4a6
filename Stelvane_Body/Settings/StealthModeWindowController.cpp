/*
 * Registers the window controller together with its content controller, so the storyboard can open
 * the dialog by kIdentifier.
 */
#include "Stelvane_Body/Settings/StealthModeWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Settings/StealthModeViewController.h"

void StealthModeWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<StealthModeWindowController, StealthModeViewController>(kIdentifier);
}
