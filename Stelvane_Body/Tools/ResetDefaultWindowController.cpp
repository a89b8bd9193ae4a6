/*
 * Registers the reset-to-defaults window with a storyboard, tying kIdentifier to the window and
 * its content controller.
 */
#include "Stelvane_Body/Tools/ResetDefaultWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Tools/ResetDefaultViewController.h"

void ResetDefaultWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<ResetDefaultWindowController, ResetDefaultViewController>(kIdentifier);
}
