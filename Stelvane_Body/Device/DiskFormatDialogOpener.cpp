/*
 * Keeps the process-wide opener in one slot, which starts with an implementation that only logs
 * the device index. Reading and replacing both pass through the accessor that asserts the main
 * thread, so the slot needs no lock.
 */
#include "Stelvane_Body/Device/DiskFormatDialogOpener.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"

#include <cassert>

namespace {

class LoggingDiskFormatDialogOpener : public DiskFormatDialogOpener {
public:
    void open(int deviceIndex, const CommandDictionary&, const std::optional<std::string>&) override {
        Log::line("[Debug] disk-format dialog requested for device " + std::to_string(deviceIndex));
    }
};

std::shared_ptr<DiskFormatDialogOpener>& currentDiskFormatDialogOpener() {
    assert(MainLoop::isMainThread());
    static auto* opener = new std::shared_ptr<DiskFormatDialogOpener>(std::make_shared<LoggingDiskFormatDialogOpener>());
    return *opener;
}

}  // namespace

// The reference does not share ownership: a later setShared may destroy this opener, so fetch it
// for each use.
DiskFormatDialogOpener& DiskFormatDialogOpener::shared() { return *currentDiskFormatDialogOpener(); }

void DiskFormatDialogOpener::setShared(std::shared_ptr<DiskFormatDialogOpener> opener) {
    assert(opener);
    currentDiskFormatDialogOpener() = std::move(opener);
}
