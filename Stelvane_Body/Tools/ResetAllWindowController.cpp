/*
 * Registers the reset-all window with a storyboard, which can then create it and its content under
 * kIdentifier.
 */
#include "Stelvane_Body/Tools/ResetAllWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Tools/ResetAllViewController.h"

void ResetAllWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<ResetAllWindowController, ResetAllViewController>(kIdentifier);
}
