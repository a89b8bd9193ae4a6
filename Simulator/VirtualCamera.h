#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Kernel/SCSITarget.h"
#include "SCSIDriver/QXRUSBIdentifiers.h"
#include "Simulator/CameraScript.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A camera on the simulated USB bus and the SCSI target behind its
// peripheral. It answers vendor commands from its script first, then from
// its firmware (when one is plugged in), and otherwise finishes the command
// at once with no data. Its status reply is 16 bytes: w0 = 16, w2 = 0 while
// the last command runs and 1 once it is finished.
class VirtualCamera : public SCSITarget {
public:
    static constexpr std::int64_t kDefaultVolumeCapacityBytes = 32'000'000'000;  // a "32 GB" card
    static constexpr std::int64_t kDefaultVolumeFreeBytes = 21'474'836'480;      // 20 GiB

    struct Identity {
        std::string productName = "QXR Camera";
        std::string vendorName = "Velmora";
        std::string serialNumber = "QXR0000000001";
        std::uint32_t vendorId = kQXRUSBVendorID;
        std::uint32_t productId = kQXRFirstMassStorageProductID;
        std::string volumeName = "QXRCAM";
        bool partitioned = true;
        std::int64_t volumeCapacityBytes = kDefaultVolumeCapacityBytes;
        std::int64_t volumeFreeBytes = kDefaultVolumeFreeBytes;  // when plugged in
    };

    VirtualCamera();
    explicit VirtualCamera(Identity identity) : identity_(std::move(identity)) {}

    const Identity& identity() const { return identity_; }
    CameraScript& script() { return script_; }
    void setFirmware(std::shared_ptr<VendorResponder> firmware);

    // Every command the camera received, in order.
    std::vector<SCSICommand> received() const;
    std::vector<VendorCommand> vendorCommands() const;
    std::size_t statusPolls() const;
    void clearReceived();

    // The free bytes its volume reports; they start as the identity gives them.
    std::int64_t volumeFreeBytes() const { return volumeFreeBytes_; }
    void setVolumeFreeBytes(std::int64_t bytes) { volumeFreeBytes_ = bytes; }

    // A muted camera takes every command and answers none, the status polls
    // included, so the host's time-out ends each, as with a camera gone silent.
    void setMuted(bool muted) { muted_ = muted; }
    bool isMuted() const { return muted_; }

    // The bus the camera is plugged into tells it how to leave (null: unplugged).
    void setLeaveBus(std::function<void()> leave);
    // Taken off the bus: tells the firmware, which loses what it was doing.
    void unplugged();

    void execute(const SCSICommand& command, Completion complete) override;
    bool hasPartitionTable() const override { return identity_.partitioned; }

private:
    VendorAnswer answerFor(const VendorCommand& command);
    void answerStatus(const VendorCommand& command, const Completion& complete);
    void leaveBus();
    bool isRunning() const;

    const Identity identity_;
    CameraScript script_;
    mutable std::mutex mutex_;
    std::atomic<std::int64_t> volumeFreeBytes_{identity_.volumeFreeBytes};
    std::atomic<bool> muted_{false};
    std::shared_ptr<VendorResponder> firmware_;
    std::vector<SCSICommand> received_;
    bool leavesAfterStatus_ = false;
    std::function<void()> leaveBus_;
    // When the last command finishes; absent: never.
    std::optional<Clock::Time> finishesAt_ = Clock::Time::zero();
};
