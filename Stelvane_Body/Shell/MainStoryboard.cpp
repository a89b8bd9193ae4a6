/*
 * Fills the storyboard in one pass: the application delegate, the main window and its content,
 * then the dialogs and other windows. Most of the work is delegated to the controllers' own
 * registration functions, so identifiers and construction stay with the classes they belong to.
 * Code elsewhere, such as the About action of MainMenu, can then create a scene from its
 * identifier alone.
 */
#include "Stelvane_Body/Shell/MainStoryboard.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Shell/UserPermissionWindowController.h"
#include "Stelvane_Body/Settings/StealthModeWindowController.h"
#include "Stelvane_Body/Settings/SyncTimeWindowController.h"
#include "Stelvane_Body/Settings/TimeLapseWarningWindowController.h"
#include "Stelvane_Body/Settings/TimeLapseWindowController.h"
#include "Stelvane_Body/Shell/About.h"
#include "Stelvane_Body/Shell/AppDelegate.h"
#include "Stelvane_Body/Shell/MainSplitView.h"
#include "Stelvane_Body/Shell/MainWindow.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Tools/DiskFormatWindowControl.h"
#include "Stelvane_Body/Tools/PasswordEnterWindowController.h"
#include "Stelvane_Body/Tools/PasswordSettingWindowController.h"
#include "Stelvane_Body/Tools/ResetAllWindowController.h"
#include "Stelvane_Body/Tools/ResetDefaultWindowController.h"
#include "Stelvane_Body/Update/FWUpgradeWindowController.h"

void MainStoryboard::registerScenes(NSStoryboard& storyboard) {
    // A factory is handed over rather than an object, so registering does not itself construct the
    // delegate.
    storyboard.setApplicationDelegate([] { return std::make_shared<AppDelegate>(); });
    MainWindow::registerScene(storyboard);
    // This also registers the status, settings, tools, warning, startup and home pages, which is
    // why they are not listed here.
    MainSplitView::registerScene(storyboard);
    // Refers to the main window by the identifier it was registered under, so the two must keep
    // using the same constant.
    storyboard.setInitialController(MainWindow::kIdentifier);
    MsgDialogWindowController::registerScene(storyboard);
    About::registerScene(storyboard);
    PasswordEnterWindowController::registerScenes(storyboard);
    DiskFormatWindowControl::registerScene(storyboard);
    PasswordSettingWindowController::registerScene(storyboard);
    ResetDefaultWindowController::registerScene(storyboard);
    ResetAllWindowController::registerScene(storyboard);
    StealthModeWindowController::registerScene(storyboard);
    SyncTimeWindowController::registerScene(storyboard);
    TimeLapseWindowController::registerScene(storyboard);
    TimeLapseWarningWindowController::registerScene(storyboard);
    FWUpgradeWindowController::registerScene(storyboard);
    // In the storyboard, opened by no code of the application.
    UserPermissionWindowController::registerScene(storyboard);
}
