#include "Stelvane_Body/Tools/RecordingDiskFormatDialogOpener.h"

#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"

void RecordingDiskFormatDialogOpener::open(const std::optional<std::string>& titleString) {
    Log::line("[Debug] disk-format dialog requested for device " + std::to_string(selectedDeviceIndex.load()));
    requests_.push_back({titleString, selectedDeviceIndex.load(), currentCmdDic().get(), diskFormatState.load()});
}
