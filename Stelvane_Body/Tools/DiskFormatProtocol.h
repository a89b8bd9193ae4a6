#pragma once

#include "CameraProtocol/QXRCommand.h"
#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Shell/FormatMode.h"

#include <cstdint>
#include <optional>
#include <string>

// The camera's format steps that the disk format and the reset all share:
// the format command, the camera's format state and the record's format block.
class DiskFormatProtocol {
public:
    DiskFormatProtocol() = delete;

    // The format state the camera reports once its format is done.
    static constexpr std::uint8_t kFinished = 3;

    // Writes QXR_FORMAT_1 of `commands` with the mode's byte for a KV7429,
    // 1 for every other camera, and pauses 150 ms; false when the set lacks
    // the command or the write failed. On a worker's queue.
    static bool sendFormatCommand(io_service_t service, const CommandDictionary& commands, bool isKV7429,
                                  FormatMode mode);
    // The format state: byte 0 of QXR_FORMAT_1 read for 40 bytes (a failed
    // read leaves 0); none when the set lacks the command. On a worker's queue.
    static std::optional<std::uint8_t> formatState(io_service_t service, const CommandDictionary& commands);
    // Marks the record under the registry key as formatting (it is kept
    // while the camera is off the bus) or not; nothing when it is gone. A
    // camera that went away while marked is removed once unmarked.
    // On a worker's queue; the change is made on the main thread before it returns.
    static void setFormatBlock(const std::string& key, bool block);
};
