/*
 * Registers the dialog's window controller with the storyboard, paired with its content controller
 * and filed under kIdentifier.
 */
#include "Stelvane_Body/Shell/UserPermissionWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Shell/UserPermissionViewController.h"

void UserPermissionWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<UserPermissionWindowController, UserPermissionViewController>(kIdentifier);
}
