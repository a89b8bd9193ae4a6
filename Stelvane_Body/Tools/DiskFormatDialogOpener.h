#pragma once

#include <memory>
#include <optional>
#include <string>

// Opens the disk-format dialog application-modally for the camera that
// selectedDeviceIndex, currentCmdDic and diskFormatState name (the caller sets
// them first), keeping its window in diskFormatWindow; returns when the
// dialog ends its modal run. Main thread only.
//
// The dialog comes with the maintenance tools, which install their opener
// here; until then the shared opener records the requests.
class DiskFormatDialogOpener {
public:
    virtual ~DiskFormatDialogOpener() = default;
    // A present titleString is shown in place of the dialog's own title.
    virtual void open(const std::optional<std::string>& titleString) = 0;

    static DiskFormatDialogOpener& shared();
    static void setShared(std::shared_ptr<DiskFormatDialogOpener> opener);
};
