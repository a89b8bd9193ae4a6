#pragma once

#include "Platform/Kernel/IOSCSIPeripheralDeviceNub.h"
#include "Platform/Kernel/IOService.h"
#include "Platform/Kernel/SCSITask.h"

// The driver of a direct-access (block storage) SCSI peripheral: it publishes
// the medium as a disk and lets subclasses send their own SCSI tasks.
class IOSCSIPeripheralDeviceType00 : public IOService {
    OSDeclareDefaultStructors(IOSCSIPeripheralDeviceType00)

public:
    bool start(IOService* provider) override;
    virtual bool InitializeDeviceSupport();

protected:
    // Null when no task can be had.
    SCSITaskIdentifier GetSCSITask();
    void ReleaseSCSITask(SCSITaskIdentifier request);

    bool SetCommandDescriptorBlock(SCSITaskIdentifier request, const SCSICommandDescriptorBlock& cdb);
    bool SetTimeoutDuration(SCSITaskIdentifier request, UInt32 timeoutMs);
    bool SetDataTransferDirection(SCSITaskIdentifier request, SCSIDataTransferDirection direction);
    bool SetDataBuffer(SCSITaskIdentifier request, IOMemoryDescriptor* buffer);
    bool SetRequestedDataTransferCount(SCSITaskIdentifier request, UInt64 count);

    // Synchronous: returns when the device ended the task or the time-out passed.
    SCSIServiceResponse SendCommand(SCSITaskIdentifier request, UInt32 timeoutMs);
    SCSITaskStatus GetTaskStatus(SCSITaskIdentifier request) const;
    UInt64 GetRealizedDataTransferCount(SCSITaskIdentifier request) const;

private:
    void publishMedia();

    OSSharedPtr<IOSCSIPeripheralDeviceNub> nub_;
};
