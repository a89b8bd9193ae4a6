#pragma once

#include "CameraProtocol/QXRCommand.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Shell/FormatMode.h"

#include <functional>
#include <string>

// The camera's format steps that the disk format and the reset all share:
// the format command, the wait for the camera's format state and the
// record's format block.
class DiskFormatProtocol {
public:
    DiskFormatProtocol() = delete;

    // How a wait for a format's end asks the camera: the pause that starts
    // each cycle, the cycle that gives up, and the pause after each answer.
    struct FormatWait {
        Duration cycle;
        int limit;
        Duration afterAnswer;
    };

    // Writes QXR_FORMAT_1 of `commands` with the mode's byte for a KV7429,
    // 1 for every other camera, and pauses 150 ms; false when the set lacks
    // the command or the write failed. On a worker's queue.
    static bool sendFormatCommand(io_service_t service, const CommandDictionary& commands, bool isKV7429,
                                  FormatMode mode);
    // Asks the camera found by its unique id, once a cycle, for its format
    // state (byte 0 of QXR_FORMAT_1 read for 40 bytes) until it reports the
    // format done with a 3 (true) or the wait reaches its limit (false); a cycle
    // without the camera or the command asks nothing. `eachCycle` is told the
    // cycle's count and whether the camera was found. On a worker's queue.
    static bool awaitFormatDone(const std::string& uid, const CommandDictionary& commands, const FormatWait& wait,
                                const std::function<void(int counter, bool found)>& eachCycle = {});
    // Marks the record under the registry key as formatting (it is kept
    // while the camera is off the bus) or not; nothing when it is gone. A
    // camera that went away while marked is removed once unmarked.
    // On a worker's queue; the change is made on the main thread before it returns.
    static void setFormatBlock(const std::string& key, bool block);
};
