// A whole gathering of a camera of any profile, with any of its commands
// answered by any bytes instead of by its firmware.
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/CameraProfile.h"
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Tools/RecordingDiskFormatDialogOpener.h"
#include "fuzz/support/FuzzedHost.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

const std::vector<std::string>& profiles() {
    static const std::vector<std::string> names = CameraProfile::names();
    return names;
}

// The card-error dialog a gathering may open is only recorded.
void recordDialogs() {
    static const bool recorded = [] {
        DiskFormatDialogOpener::setShared(std::make_shared<RecordingDiskFormatDialogOpener>());
        return true;
    }();
    (void)recorded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    recordDialogs();
    FuzzedDataProvider input(data, size);
    const auto& names = profiles();
    ProfiledCamera& camera = FuzzedHost::shared().camera(names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)]);
    while (input.remaining_bytes() > 0) {
        const auto code = input.ConsumeIntegral<std::uint8_t>();
        const auto length = input.ConsumeIntegral<std::uint8_t>();
        camera.camera().script().answer(code, input.ConsumeBytes<std::uint8_t>(length));
    }
    bool success = false;
    Device_Info_Setting_Gather(camera.service(), success);
    MainLoop::runUntilIdle();
    selectedDeviceIndex = -1;
    return 0;
}
