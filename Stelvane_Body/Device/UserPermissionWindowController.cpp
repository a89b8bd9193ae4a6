/*
 * Registers this window controller and its view controller with a storyboard, under the name held
 * in kIdentifier.
 */
#include "Stelvane_Body/Device/UserPermissionWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Device/UserPermissionViewController.h"

void UserPermissionWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<UserPermissionWindowController, UserPermissionViewController>(kIdentifier);
}
