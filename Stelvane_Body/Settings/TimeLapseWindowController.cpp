/*
 * Registers the schedule dialog's window and view controllers as one storyboard scene under
 * kIdentifier, and blanks the window's title once it has loaded.
 */
#include "Stelvane_Body/Settings/TimeLapseWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Stelvane_Body/Settings/TimeLapseViewController.h"

void TimeLapseWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<TimeLapseWindowController, TimeLapseViewController>(kIdentifier);
}

void TimeLapseWindowController::windowDidLoad() { window()->setTitle(""); }
