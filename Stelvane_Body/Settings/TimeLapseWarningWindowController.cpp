/*
 * Registers the warning's window controller and view controller as one storyboard scene, found
 * under kIdentifier.
 */
#include "Stelvane_Body/Settings/TimeLapseWarningWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Settings/TimeLapseWarningViewController.h"

void TimeLapseWarningWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<TimeLapseWarningWindowController, TimeLapseWarningViewController>(kIdentifier);
}
