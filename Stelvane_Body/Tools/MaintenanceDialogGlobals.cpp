/*
 * Holds the dialogs' windows and the values that name the camera under maintenance. The windows
 * sit in one array that an assert confines to the main thread, while the command dictionary and
 * the id are SharedValue objects that workers use too.
 */
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"

#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Device/Global_Var.h"

#include <array>
#include <cassert>

// Created on first use and never destroyed, so a worker still running at exit
// finds them whole.

namespace {

// Indexes into the window array; dialogCount must stay last because it gives the array its size.
enum Dialog { fwUpgrade, diskFormat, resetDefault, resetAll, passwordSetting, dialogCount };

std::shared_ptr<NSWindow>& windowOf(Dialog dialog) {
    assert(MainLoop::isMainThread());
    // The slots start out null and stay so until a dialog is opened.
    static auto* windows = new std::array<std::shared_ptr<NSWindow>, dialogCount>();
    return (*windows)[dialog];
}

}  // namespace

std::shared_ptr<NSWindow>& fwUpgradeWindow() { return windowOf(fwUpgrade); }
std::shared_ptr<NSWindow>& diskFormatWindow() { return windowOf(diskFormat); }
std::shared_ptr<NSWindow>& resetDefaultWindow() { return windowOf(resetDefault); }
std::shared_ptr<NSWindow>& resetAllWindow() { return windowOf(resetAll); }
std::shared_ptr<NSWindow>& passwordSettingWindow() { return windowOf(passwordSetting); }

SharedValue<CommandDictionary>& currentCmdDic() {
    static auto* value = new SharedValue<CommandDictionary>();
    return *value;
}

SharedValue<std::string>& currentUID() {
    static auto* value = new SharedValue<std::string>();
    return *value;
}

void selectDiskFormatCamera(int deviceIndex, const CommandDictionary& commands) {
    assert(MainLoop::isMainThread());
    selectedDeviceIndex = deviceIndex;
    currentCmdDic().set(commands);
    // Without this, a dialog left done or failed by an earlier format would load with that outcome
    // instead of asking.
    diskFormatState = kDialogReady;
}
