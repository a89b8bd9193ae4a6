/*
 * Registers the password window controller, paired with its content view controller, in a
 * storyboard under kIdentifier.
 */
#include "Stelvane_Body/Tools/PasswordSettingWindowController.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Tools/PasswordSettingViewController.h"

void PasswordSettingWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<PasswordSettingWindowController, PasswordSettingViewController>(kIdentifier);
}
