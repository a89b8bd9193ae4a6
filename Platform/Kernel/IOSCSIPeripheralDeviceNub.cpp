/*
 * Turns an asynchronous SCSI target into a blocking call. ExecuteTask copies the task into a
 * command, records it as outstanding, hands it to the target and waits on the clock; the target's
 * callback, termination or the time-out supplies the result, whichever comes first. mutex_ guards
 * the list of outstanding commands, while the clock's mutex guards each record's outcome. The two
 * are not held together.
 */
#include "Platform/Kernel/IOSCSIPeripheralDeviceNub.h"

#include "Platform/Foundation/Clock.h"

#include <algorithm>

OSDefineMetaClassAndStructors(IOSCSIPeripheralDeviceNub, IOService)

namespace {

constexpr const char* kPeripheralDeviceType = "Peripheral Device Type";

SCSIResult failure(SCSITaskStatus status) {
    return {kSCSIServiceResponse_SERVICE_DELIVERY_OR_TARGET_FAILURE, status, {}, 0};
}

}  // namespace

// Guarded by the clock's mutex.
struct IOSCSIPeripheralDeviceNub::Outstanding {
    // Set once by whoever ends the command first; later outcomes are dropped.
    bool done = false;
    SCSIResult result;
    ClockCondition finished;
};

OSSharedPtr<IOSCSIPeripheralDeviceNub> IOSCSIPeripheralDeviceNub::withTarget(std::shared_ptr<SCSITarget> target,
                                                                             UInt8 peripheralDeviceType) {
    auto nub = OSMakeShared<IOSCSIPeripheralDeviceNub>();
    nub->target_ = std::move(target);
    nub->setProperty(kPeripheralDeviceType, peripheralDeviceType);
    return nub;
}

bool IOSCSIPeripheralDeviceNub::matchPropertyTable(const PropertyTable& table) const {
    auto wanted = table.find(kPeripheralDeviceType);
    // A personality that doesn't mention the device type is accepted for every type.
    return wanted == table.end() || getProperty(kPeripheralDeviceType) == wanted->second;
}

bool IOSCSIPeripheralDeviceNub::willTerminate(IOService* provider, IOOptionBits options) {
    std::vector<std::shared_ptr<Outstanding>> running;
    {
        std::lock_guard lock(mutex_);
        // Copied so that finish, which takes the clock's mutex, runs without mutex_. The shared
        // pointers keep the records alive even if their waiters leave meanwhile.
        running = outstanding_;
    }
    for (const auto& outstanding : running) finish(*outstanding, failure(kSCSITaskStatus_DeviceNotPresent));
    return IOService::willTerminate(provider, options);
}

void IOSCSIPeripheralDeviceNub::finish(Outstanding& outstanding, SCSIResult result) {
    std::lock_guard lock(Clock::shared().mutex());
    // A target may answer after a time-out or a termination; that answer must not replace the
    // result already given.
    if (outstanding.done) return;
    outstanding.done = true;
    outstanding.result = std::move(result);
    outstanding.finished.notifyAll();
}

SCSICommand IOSCSIPeripheralDeviceNub::commandFor(const SCSITask& task) {
    SCSICommand command{task.cdb, task.direction, task.requestedCount, task.timeoutMs, {}};
    if (task.direction == kSCSIDataTransfer_FromInitiatorToTarget && task.buffer) {
        // Limited by the descriptor as well as by the request: 4096 bytes asked from a 512-byte
        // buffer send 512.
        command.dataOut.resize(std::min(task.requestedCount, task.buffer->getLength()));
        task.buffer->readBytes(0, command.dataOut.data(), command.dataOut.size());
    }
    return command;
}

void IOSCSIPeripheralDeviceNub::applyResult(SCSITask& task, const SCSICommand& command, const SCSIResult& result) {
    task.serviceResponse = result.serviceResponse;
    task.status = result.status;
    if (task.direction == kSCSIDataTransfer_FromTargetToInitiator && task.buffer) {
        // Cuts off data beyond the request, and writeBytes then cuts it to the buffer. If the
        // target returns 600 bytes for a request of 512, at most 512 are stored and counted.
        const UInt64 count = std::min<UInt64>(result.dataIn.size(), task.requestedCount);
        task.realizedCount = task.buffer->writeBytes(0, result.dataIn.data(), count);
    } else if (task.direction == kSCSIDataTransfer_FromInitiatorToTarget) {
        // The count reported to the caller can't exceed the bytes actually sent, whatever the
        // target claims.
        task.realizedCount = std::min<UInt64>(result.dataOutAccepted, command.dataOut.size());
    }
}

void IOSCSIPeripheralDeviceNub::ExecuteTask(SCSITask& task, UInt32 timeoutMs) {
    task.realizedCount = 0;
    const bool hasData = task.direction != kSCSIDataTransfer_NoDataTransfer && task.requestedCount > 0;
    // A transfer without a prepared buffer fails here and does not reach the target.
    if (hasData && (!task.buffer || !task.buffer->isPrepared())) {
        applyResult(task, {}, failure(kSCSITaskStatus_DeliveryFailure));
        return;
    }
    const SCSICommand command = commandFor(task);
    auto outstanding = std::make_shared<Outstanding>();
    {
        std::lock_guard lock(mutex_);
        // Checked under the lock that guards the list. The service is marked inactive before
        // willTerminate copies the list, so a task either sees the mark here or is in that copy
        // and gets finished.
        if (isInactive()) {
            applyResult(task, command, failure(kSCSITaskStatus_DeviceNotPresent));
            return;
        }
        outstanding_.push_back(outstanding);
    }
    // No lock is held, so the target may call back before execute returns. The callback shares
    // ownership of the record, which therefore survives a late answer after this method has
    // returned.
    target_->execute(command, [outstanding](SCSIResult result) { finish(*outstanding, std::move(result)); });

    Clock& clock = Clock::shared();
    std::optional<Clock::Time> deadline;
    // Zero means no limit, and the shorter limit wins: 5000 and 2000 give 2000, 5000 and 0 give
    // 5000, and two zeros leave the deadline unset, so the wait has no time limit.
    const UInt32 limitMs = std::min(task.timeoutMs ? task.timeoutMs : UINT32_MAX, timeoutMs ? timeoutMs : UINT32_MAX);
    if (limitMs != UINT32_MAX) deadline = clock.now() + std::chrono::milliseconds(limitMs);
    SCSIResult result;
    {
        std::unique_lock lock(clock.mutex());
        outstanding->finished.wait(lock, deadline, [&] { return outstanding->done; });
        if (!outstanding->done) {
            // Claims the record while the clock's mutex is still held, so a late callback finds it
            // done and leaves it alone.
            outstanding->done = true;
            outstanding->result = failure(kSCSITaskStatus_TaskTimeoutOccurred);
        }
        result = std::move(outstanding->result);
    }
    {
        std::lock_guard lock(mutex_);
        std::erase(outstanding_, outstanding);
    }
    applyResult(task, command, result);
}
