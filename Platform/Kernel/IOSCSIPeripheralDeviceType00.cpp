/*
 * Drives a block-storage peripheral: start binds to the nub, runs the subclass hook and then
 * publishes the disk. Subclasses obtain a task, fill it through the setters, send it, read the
 * outcome and release it. Sending goes through the nub, which blocks and writes the result back
 * into the same task.
 */
#include "Platform/Kernel/IOSCSIPeripheralDeviceType00.h"

#include "Platform/Kernel/IOMedia.h"
#include "Platform/Kernel/KernelFaults.h"

OSDefineMetaClassAndStructors(IOSCSIPeripheralDeviceType00, IOService)

bool IOSCSIPeripheralDeviceType00::start(IOService* provider) {
    auto* nub = OSDynamicCast(IOSCSIPeripheralDeviceNub, provider);
    if (!nub || !IOService::start(provider)) return false;
    // Retained before the hook below runs, so a subclass can already send commands from
    // InitializeDeviceSupport.
    nub_ = OSSharedPtr<IOSCSIPeripheralDeviceNub>(nub, OSRetain);
    // A failed hook ends start before any disk has been published.
    if (!InitializeDeviceSupport()) return false;
    publishMedia();
    return true;
}

bool IOSCSIPeripheralDeviceType00::InitializeDeviceSupport() { return true; }

void IOSCSIPeripheralDeviceType00::publishMedia() {
    auto whole = IOMedia::wholeDisk();
    // Attached before registration, because registering notifies observers at once and they may
    // look up the disk's provider.
    whole->attach(this);
    whole->registerService();
    if (!nub_->hasPartitionTable()) return;
    auto partition = whole->partition(1);
    // The partition hangs below the disk, not below this driver, so it is terminated along with
    // the disk.
    partition->attach(whole.get());
    partition->registerService();
}

SCSITaskIdentifier IOSCSIPeripheralDeviceType00::GetSCSITask() {
    // There is no nub before start, hence no task either; callers must handle null.
    if (!nub_ || KernelFaults::shouldFail(KernelFault::SCSITaskAllocation)) return nullptr;
    return new SCSITask();
}

// Also drops the task's reference to its buffer. A null request is harmless.
void IOSCSIPeripheralDeviceType00::ReleaseSCSITask(SCSITaskIdentifier request) { delete request; }

bool IOSCSIPeripheralDeviceType00::SetCommandDescriptorBlock(SCSITaskIdentifier request,
                                                             const SCSICommandDescriptorBlock& cdb) {
    // This and the other setters report a null request as false, so a failed allocation can be
    // caught at any step of the setup.
    if (!request) return false;
    request->cdb = cdb;
    return true;
}

bool IOSCSIPeripheralDeviceType00::SetTimeoutDuration(SCSITaskIdentifier request, UInt32 timeoutMs) {
    if (!request) return false;
    request->timeoutMs = timeoutMs;
    return true;
}

bool IOSCSIPeripheralDeviceType00::SetDataTransferDirection(SCSITaskIdentifier request,
                                                            SCSIDataTransferDirection direction) {
    if (!request) return false;
    request->direction = direction;
    return true;
}

bool IOSCSIPeripheralDeviceType00::SetDataBuffer(SCSITaskIdentifier request, IOMemoryDescriptor* buffer) {
    if (!request) return false;
    // The task keeps its own reference, so the caller may release the buffer before the task is
    // done.
    request->buffer = OSSharedPtr<IOMemoryDescriptor>(buffer, OSRetain);
    return true;
}

bool IOSCSIPeripheralDeviceType00::SetRequestedDataTransferCount(SCSITaskIdentifier request, UInt64 count) {
    if (!request) return false;
    request->requestedCount = count;
    return true;
}

SCSIServiceResponse IOSCSIPeripheralDeviceType00::SendCommand(SCSITaskIdentifier request, UInt32 timeoutMs) {
    if (!request) return kSCSIServiceResponse_SERVICE_DELIVERY_OR_TARGET_FAILURE;
    // The time-out given here and the one stored in the task both apply; the shorter nonzero one
    // counts.
    nub_->ExecuteTask(*request, timeoutMs);
    return request->serviceResponse;
}

SCSITaskStatus IOSCSIPeripheralDeviceType00::GetTaskStatus(SCSITaskIdentifier request) const {
    // Without a task there is no status to report, so a null request doesn't pass for a completed
    // command.
    return request ? request->status : kSCSITaskStatus_No_Status;
}

UInt64 IOSCSIPeripheralDeviceType00::GetRealizedDataTransferCount(SCSITaskIdentifier request) const {
    return request ? request->realizedCount : 0;
}
