#pragma once

#include "Platform/Kernel/IOService.h"
#include "Platform/Kernel/SCSITarget.h"
#include "Platform/Kernel/SCSITask.h"

#include <memory>
#include <mutex>
#include <vector>

// The SCSI peripheral a transport publishes for a device: peripheral drivers
// match on its device type and send their tasks through it to the target.
class IOSCSIPeripheralDeviceNub : public IOService {
    OSDeclareDefaultStructors(IOSCSIPeripheralDeviceNub)

public:
    static OSSharedPtr<IOSCSIPeripheralDeviceNub> withTarget(std::shared_ptr<SCSITarget> target,
                                                             UInt8 peripheralDeviceType);

    bool matchPropertyTable(const PropertyTable& table) const override;
    // Tasks still running when the device goes fail as "device not present".
    bool willTerminate(IOService* provider, IOOptionBits options) override;

    // Sends the task and waits (on the clock) until the target ends it or the
    // time-out passes; the outcome is left in the task.
    void ExecuteTask(SCSITask& task, UInt32 timeoutMs);
    bool hasPartitionTable() const { return target_->hasPartitionTable(); }

    struct Outstanding;

private:
    static SCSICommand commandFor(const SCSITask& task);
    static void finish(Outstanding& outstanding, SCSIResult result);
    static void applyResult(SCSITask& task, const SCSICommand& command, const SCSIResult& result);

    std::shared_ptr<SCSITarget> target_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Outstanding>> outstanding_;
};
