#pragma once

#include "Platform/Kernel/SCSITypes.h"

#include <functional>
#include <vector>

// One command as it reaches the target.
struct SCSICommand {
    SCSICommandDescriptorBlock cdb{};
    SCSIDataTransferDirection direction = kSCSIDataTransfer_NoDataTransfer;
    UInt64 requestedCount = 0;
    UInt32 timeoutMs = 0;
    std::vector<UInt8> dataOut;  // what the initiator sends
};

// How the target ended a command.
struct SCSIResult {
    SCSIServiceResponse serviceResponse = kSCSIServiceResponse_TASK_COMPLETE;
    SCSITaskStatus status = kSCSITaskStatus_GOOD;
    std::vector<UInt8> dataIn;   // what the target sends back (may be short)
    UInt64 dataOutAccepted = 0;  // how much of dataOut it took
};

// The device behind a SCSI peripheral nub.
class SCSITarget {
public:
    using Completion = std::function<void(SCSIResult)>;
    virtual ~SCSITarget() = default;

    // Starts one command. The target calls `complete` once, at once or later
    // from any thread, or never; a completion after the initiator has given up
    // is ignored.
    virtual void execute(const SCSICommand& command, Completion complete) = 0;
    // Whether the medium carries a partition table (a volume on diskNs1) or a
    // volume on the whole disk.
    virtual bool hasPartitionTable() const { return true; }
};
