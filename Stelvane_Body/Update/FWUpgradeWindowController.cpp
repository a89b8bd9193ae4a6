/*
 * Registers the dialog's window controller and view controller with a storyboard, under the
 * identifier the header defines.
 */
#include "Stelvane_Body/Update/FWUpgradeWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Update/FWUpgradeViewController.h"

void FWUpgradeWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<FWUpgradeWindowController, FWUpgradeViewController>(kIdentifier);
}
