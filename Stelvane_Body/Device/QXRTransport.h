#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <cstdint>

// The driver transport: one camera command over the driver's user client.
// Every function is synchronous on the calling thread and opens and closes
// its own connections; a service handle given to it is never released. The
// commands to one camera take turns; one on the main thread that would have
// to wait for another's fails at once instead.

inline constexpr const char* kQXRDriverClassName = "com_velmora_driver_QXRSCSIDriver";
inline constexpr std::uint32_t kQXRMaxTransferLength = 256;

// The selectors of the driver's user client.
enum : std::uint32_t {
    kTWKOpenMethod = 0,
    kTWKCloseMethod = 1,
    kTWKInitMethod = 2,
    kTWKReadMethod = 3,
    kTWKWriteMethod = 4,
    kTWKServiceStatusMethod = 5,
};

// The outcome of one status call: the command state (0 while running, for an
// invalid reply, or when the call failed) and whether the call reached the camera.
struct CommandStatus {
    std::uint32_t state = 0;
    bool isDeviceAvailable = true;
};

// Reads the answer to one command into `buffer` (length bytes, at most 256).
bool readCommand(io_service_t service, std::uint8_t code, std::uint8_t* buffer, std::uint32_t length);
// Sends `length` bytes of data (at most 256) with one command.
bool writeCommand(io_service_t service, std::uint8_t code, const std::uint8_t* data, std::uint32_t length);
// True when the camera reported the command finished or left the bus; false
// when no connection could be made or it still ran after about a minute.
bool waitCommandDone(io_service_t service);
// Whether the last command of the calling thread failed because the camera
// still ran it after about a minute, as opposed to not being reachable.
bool lastCommandTimedOut();
CommandStatus readCommandStatus(io_connect_t connection);
// The driver service at that position, which the caller owns, or 0.
io_service_t findDriverServiceAtIndex(std::int32_t index);
// The mounted volume's file URL of a disk ("/dev/disk4s1") into a 128-byte buffer.
bool volumePathForBSDName(const char* bsdPath, char* buffer);
