#pragma once

#include "CameraProtocol/QXRCommand.h"

#include <memory>
#include <optional>
#include <string>

// Opens the disk-format dialog application-modally for the camera at
// deviceIndex of trDevice, addressed with its commands; returns when the
// dialog ends its modal run. Main thread only.
//
// The dialog comes with the maintenance tools, which install their opener
// here; until then the shared opener only logs the requests.
class DiskFormatDialogOpener {
public:
    virtual ~DiskFormatDialogOpener() = default;
    // A present titleString is shown in place of the dialog's own title.
    virtual void open(int deviceIndex, const CommandDictionary& commands,
                      const std::optional<std::string>& titleString) = 0;

    static DiskFormatDialogOpener& shared();
    static void setShared(std::shared_ptr<DiskFormatDialogOpener> opener);
};
