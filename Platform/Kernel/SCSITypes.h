/*
 * Defines the vocabulary for describing a SCSI command and its outcome. The service response tells
 * how delivery ended, and the task status tells how the command itself ended.
 */
#pragma once

#include "Platform/Kernel/IOTypes.h"

#include <array>

class SCSITask;
using SCSITaskIdentifier = SCSITask*;
using SCSICommandDescriptorBlock = std::array<UInt8, 16>;

using SCSIServiceResponse = UInt32;
inline constexpr SCSIServiceResponse kSCSIServiceResponse_Request_In_Process = 0;
inline constexpr SCSIServiceResponse kSCSIServiceResponse_SERVICE_DELIVERY_OR_TARGET_FAILURE = 1;
inline constexpr SCSIServiceResponse kSCSIServiceResponse_TASK_COMPLETE = 2;

using SCSITaskStatus = UInt32;
inline constexpr SCSITaskStatus kSCSITaskStatus_GOOD = 0x00;
inline constexpr SCSITaskStatus kSCSITaskStatus_CHECK_CONDITION = 0x02;
inline constexpr SCSITaskStatus kSCSITaskStatus_BUSY = 0x08;
// Outcomes without a status from the target.
inline constexpr SCSITaskStatus kSCSITaskStatus_TaskTimeoutOccurred = 0x01000000;
// These outcomes lie above the one-byte range, so they cannot collide with the target statuses
// above. Keep all 32 bits: cut to a byte, this one becomes 0x00, which reads as GOOD.
inline constexpr SCSITaskStatus kSCSITaskStatus_DeviceNotPresent = 0x02000000;
inline constexpr SCSITaskStatus kSCSITaskStatus_DeliveryFailure = 0x03000000;
// A new SCSITask starts with this value, because zero would already mean GOOD.
inline constexpr SCSITaskStatus kSCSITaskStatus_No_Status = 0xFFFFFFFF;

using SCSIDataTransferDirection = UInt8;
inline constexpr SCSIDataTransferDirection kSCSIDataTransfer_NoDataTransfer = 0x00;
// Numbered the opposite way to IODirection, where memory to device is 2, so convert by name and
// never by cast.
inline constexpr SCSIDataTransferDirection kSCSIDataTransfer_FromInitiatorToTarget = 0x01;
inline constexpr SCSIDataTransferDirection kSCSIDataTransfer_FromTargetToInitiator = 0x02;
