/*
 * Carries one camera command from request to completion. readCommand and writeCommand hand their
 * data step to runCommand, which checks the length, takes the camera's lock through exclusively,
 * runs the step on one connection, closes it and polls on a second until the camera reports a
 * nonzero state or is gone. waitCommandDone uses the same lock and polling without a data step. A
 * thread-local flag tells a timeout from other failures and is cleared at the start of each of
 * these three. The driver search and the volume path lookup take no lock.
 */
#include "Stelvane_Body/Device/QXRTransport.h"

#include "Platform/DiskArbitration/DiskArbitration.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/ServiceCommandLock.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr std::size_t kVolumePathBufferSize = 128;
// Each poll is followed by a 100 ms sleep, so 601 of them last 60.1 seconds plus the time of the
// calls themselves.
constexpr int kStatusPolls = 601;
constexpr std::uint32_t kStatusReplyValid = 16;
constexpr std::uint64_t kStatusRequest[] = {0, 16, 4};

using Structure = std::array<std::uint8_t, kQXRMaxTransferLength>;

// The format must hold exactly one conversion for an unsigned value; a line over 63 characters is
// cut.
void printCode(const char* format, kern_return_t code) {
    char line[64];
    std::snprintf(line, sizeof line, format, static_cast<unsigned>(code));
    Log::console(line);
}

// A connection to the service for one phase of a command; closed when it goes.
class Connection {
public:
    explicit Connection(io_service_t service) {
        const kern_return_t result = IOServiceOpen(service, mach_task_self(), 0, &connect_);
        if (result != kIOReturnSuccess) {
            printCode("IOServiceOpen returned 0x%08x\n\n", result);
            connect_ = 0;
        }
    }
    ~Connection() {
        if (connect_) IOServiceClose(connect_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return connect_ != 0; }
    io_connect_t handle() const { return connect_; }

    kern_return_t open() const {
        return IOConnectCallMethod(connect_, kTWKOpenMethod, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    }
    kern_return_t read(const std::uint64_t (&scalars)[3], Structure& output) const {
        // Clearing first keeps bytes of an earlier read out of a short or failed answer.
        output.fill(0);
        std::size_t size = output.size();
        return IOConnectCallMethod(connect_, kTWKReadMethod, scalars, 3, nullptr, 0, nullptr, nullptr, output.data(),
                                   &size);
    }

private:
    io_connect_t connect_ = 0;
};

std::uint32_t littleEndianWord(const Structure& bytes, std::size_t offset) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not overflow a
    // signed int. The bytes 10 00 00 00 (hexadecimal) give 16.
    return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
           std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
}

// Whether the calling thread's last command was given up because the camera
// never reported it finished.
thread_local bool tLastCommandTimedOut = false;

bool waitUntilDone(io_service_t service) {
    Connection connection(service);
    if (!connection) return false;
    if (const kern_return_t opened = connection.open(); opened != kIOReturnSuccess) {
        printCode("UserClientOpenResult returned 0x%08x\n\n", opened);
        return false;
    }
    for (int poll = 0; poll < kStatusPolls; ++poll) {
        const CommandStatus status = readCommandStatus(connection.handle());
        if (!status.isDeviceAvailable) {
            // The camera left the bus: it reboots or started an upgrade, so the command is done.
            Log::console("Device is not available\n");
            return true;
        }
        // An invalid reply also arrives here as state 0, so it counts as still running and is
        // polled again.
        if (status.state != 0) return true;
        Clock::shared().sleepFor(100ms);
    }
    Log::console("Command is still running 1 min!\n");
    // Set on this path alone, so a connection that could not be made or opened is not taken for a
    // timeout.
    tLastCommandTimedOut = true;
    return false;
}

// Runs the steps of one command with the camera to itself. Where it cannot
// have it (another command holds it and this one is on the main thread), the
// command fails as one the driver refuses to open for.
template <class Steps>
bool exclusively(io_service_t service, Steps steps) {
    // Cleared before the lock is tried, so a command that gets no turn does not inherit the
    // timeout of the one before.
    tLastCommandTimedOut = false;
    // Lives until the steps return, so no other command can slip in between the data connection
    // and the wait.
    ServiceCommandLock exclusive(service);
    if (!exclusive) {
        printCode("UserClientOpenResult returned 0x%08x\n\n", kIOReturnExclusiveAccess);
        return false;
    }
    return steps();
}

// One command: its data phase on a first connection, then the wait on a
// second; true when the data call succeeded and the camera finished.
template <class DataPhase>
bool runCommand(io_service_t service, std::uint32_t length, DataPhase dataPhase) {
    if (length > kQXRMaxTransferLength) {
        // This path never reaches exclusively, so it clears the flag itself. The check must come
        // before the data step, which copies length bytes to or from a 256-byte structure.
        tLastCommandTimedOut = false;
        return false;
    }
    return exclusively(service, [&] {
        kern_return_t result;
        {
            // The inner block closes this connection before waitUntilDone opens its own.
            Connection connection(service);
            if (!connection) return false;
            // A refused open shows in the calls that follow.
            connection.open();
            result = dataPhase(connection);
        }
        // The wait runs even when the data call failed, so the lock is not given up while the
        // camera may still be busy.
        const bool done = waitUntilDone(service);
        return result == kIOReturnSuccess && done;
    });
}

}  // namespace

bool readCommand(io_service_t service, std::uint8_t code, std::uint8_t* buffer, std::uint32_t length) {
    return runCommand(service, length, [&](const Connection& connection) {
        Structure output;
        // The answer takes two calls that differ in the third scalar, 1 and then 2, with a pause
        // between. The first result is ignored, and the second call clears the output again, so
        // only its bytes reach the caller.
        connection.read({code, length, 1}, output);
        Clock::shared().sleepFor(50ms);
        const kern_return_t answered = connection.read({code, length, 2}, output);
        // Copied even when the call failed. If no turn or no connection was had, the buffer is
        // left untouched, so a caller that reads it regardless must zero it beforehand.
        std::memcpy(buffer, output.data(), length);
        return answered;
    });
}

bool writeCommand(io_service_t service, std::uint8_t code, const std::uint8_t* data, std::uint32_t length) {
    return runCommand(service, length, [&](const Connection& connection) {
        Structure input{};
        // With no payload the data pointer may be null, which memcpy does not allow even for zero
        // bytes.
        if (length > 0) std::memcpy(input.data(), data, length);
        const std::uint64_t scalars[] = {code, length};
        // The driver gets the full 256-byte structure each time, zeros after the payload; the real
        // length travels in the second scalar.
        return IOConnectCallMethod(connection.handle(), kTWKWriteMethod, scalars, 2, input.data(), input.size(),
                                   nullptr, nullptr, nullptr, nullptr);
    });
}

bool waitCommandDone(io_service_t service) {
    return exclusively(service, [&] { return waitUntilDone(service); });
}

bool lastCommandTimedOut() { return tLastCommandTimedOut; }

CommandStatus readCommandStatus(io_connect_t connection) {
    Structure output{};
    std::size_t size = output.size();
    const kern_return_t result = IOConnectCallMethod(connection, kTWKServiceStatusMethod, kStatusRequest, 3, nullptr,
                                                     0, nullptr, nullptr, output.data(), &size);
    if (result != kIOReturnSuccess) {
        printCode("kTWKServiceStatusMethod returned 0x%08x\n\n", result);
        // waitUntilDone takes this as the camera having left and ends the command as done.
        return {0, false};
    }
    const bool valid = littleEndianWord(output, 0) == kStatusReplyValid;
    return {valid ? littleEndianWord(output, 8) : 0, true};
}

io_service_t findDriverServiceAtIndex(std::int32_t index) {
    io_iterator_t iterator = 0;
    const kern_return_t result =
        IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching(kQXRDriverClassName), &iterator);
    if (result != kIOReturnSuccess) {
        printCode("IOServiceGetMatchingServices returned 0x%08x\n\n", result);
        return 0;
    }
    // Each step lets go of the service before it.
    DriverService found;
    // Index 2 takes three steps and keeps the third service; running out earlier ends the loop
    // with none.
    for (std::int32_t position = 0; position <= index; ++position) {
        found = DriverService(IOIteratorNext(iterator));
        if (!found) break;
    }
    IOObjectRelease(iterator);
    // Ownership passes to the caller here, so the wrapper does not release the service when it
    // goes.
    return found.release();
}

bool volumePathForBSDName(const char* bsdPath, char* buffer) {
    auto disk = DADiskCreateFromBSDName(DASessionCreate(), bsdPath);
    auto description = DADiskCopyDescription(disk);
    if (!description) return false;
    auto volume = description->find(kDADiskDescriptionVolumePathKey);
    if (volume == description->end() || !volume->second.string()) return false;
    const std::string& text = *volume->second.string();
    // The terminating zero counts, so the longest text that fits is 127 bytes. On any failure the
    // buffer keeps its old contents.
    if (text.size() + 1 > kVolumePathBufferSize) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}
