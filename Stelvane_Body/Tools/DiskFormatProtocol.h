#pragma once

#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Shell/FormatMode.h"

#include <string>

// What the disk-format and erase dialogs share: the camera's format command.
class DiskFormatProtocol {
public:
    virtual ~DiskFormatProtocol() = default;

    // currentModelName names a KV7429 (set when the dialog is made).
    bool isKV7429 = false;

    // Writes QXR_FORMAT_1 of currentCmdDic with the mode's byte for a KV7429,
    // 1 for every other camera, and pauses 150 ms; false when the set lacks
    // the command or the write failed. On a worker's queue.
    bool sendFormatCommand(io_service_t service, bool isKV7429, FormatMode mode) const;
    // Marks the record under the registry key as formatting (it is kept
    // while the camera is off the bus) or not; nothing when it is gone. A
    // camera that went away while marked is removed once unmarked.
    // On a worker's queue; the change is made on the main thread before it returns.
    static void setFormatBlock(const std::string& key, bool block);
};
