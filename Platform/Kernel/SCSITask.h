#pragma once

#include "Platform/Kernel/IOMemoryDescriptor.h"
#include "Platform/Kernel/OSSharedPtr.h"
#include "Platform/Kernel/SCSITypes.h"

// One SCSI task as a peripheral driver fills it in and reads its outcome.
class SCSITask {
public:
    SCSICommandDescriptorBlock cdb{};
    UInt32 timeoutMs = 0;
    SCSIDataTransferDirection direction = kSCSIDataTransfer_NoDataTransfer;
    OSSharedPtr<IOMemoryDescriptor> buffer;
    UInt64 requestedCount = 0;

    SCSIServiceResponse serviceResponse = kSCSIServiceResponse_Request_In_Process;
    SCSITaskStatus status = kSCSITaskStatus_No_Status;
    UInt64 realizedCount = 0;
};
