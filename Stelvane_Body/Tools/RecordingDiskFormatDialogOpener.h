#pragma once

#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/DiskFormatDialogOpener.h"

#include <cstdint>
#include <vector>

// Shows nothing: selects the camera as the dialog would and keeps each
// request with the camera globals it leaves.
class RecordingDiskFormatDialogOpener : public DiskFormatDialogOpener {
public:
    struct Request {
        std::optional<std::string> titleString;
        int selectedDeviceIndex = -1;
        CommandDictionary commands;  // currentCmdDic
        std::uint8_t state = 0;      // diskFormatState
    };

    void open(int deviceIndex, const CommandDictionary& commands,
              const std::optional<std::string>& titleString) override;
    const std::vector<Request>& requests() const { return requests_; }

private:
    std::vector<Request> requests_;
};
