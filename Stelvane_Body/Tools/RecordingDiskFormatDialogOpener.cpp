/*
 * Performs the dialog's camera selection without showing anything, then appends what was asked to
 * a list that requests() exposes.
 */
#include "Stelvane_Body/Tools/RecordingDiskFormatDialogOpener.h"

#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"

void RecordingDiskFormatDialogOpener::open(int deviceIndex, const CommandDictionary& commands,
                                           const std::optional<std::string>& titleString) {
    selectDiskFormatCamera(deviceIndex, commands);
    Log::line("[Debug] disk-format dialog requested for device " + std::to_string(selectedDeviceIndex.load()));
    // Index, commands and state are read back after the selection, so they show its effect, not
    // the arguments.
    requests_.push_back({titleString, selectedDeviceIndex.load(), currentCmdDic().get(), diskFormatState.load()});
}
