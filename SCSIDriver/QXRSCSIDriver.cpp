/*
 * Attaches to a disk whose USB IDs are in the supported range and sends it vendor commands. Reads,
 * writes and initialisation all go through TWKSyncIO, which builds a command block, runs it as one
 * SCSI task and waits for the result. The selector numbers that shape the block come from the user
 * client's handlers.
 */
#include "SCSIDriver/QXRSCSIDriver.h"

#include "Platform/Kernel/IOLib.h"
#include "SCSIDriver/QXRUSBIdentifiers.h"

#include <utility>

OSDefineMetaClassAndStructors(com_velmora_driver_QXRSCSIDriver, IOSCSIPeripheralDeviceType00)

OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 0)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 1)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 2)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 3)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 4)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 5)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 6)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 7)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 8)
OSMetaClassDefineReservedUnused(com_velmora_driver_QXRSCSIDriver, 9)

namespace {

constexpr UInt8 kVendorOpcode = 0xC5;
constexpr UInt32 kTimeoutMs = 30'000;
// These two match the selectors that the user client passes for its read and service status calls.
constexpr UInt8 kReadSelector = 3;
constexpr UInt8 kServiceStatusSelector = 5;

// Bytes 10 and 11 of the block: what the camera is asked to do.
std::pair<UInt8, UInt8> requestBytes(TWKKind kind, UInt8 subcommand, UInt8 selector) {
    // A write has fixed bytes and ignores the subcommand. For a read with subcommand 0x10,
    // selector 3 gives 02 10 and selector 5 gives FF 10; anything else gives 00 00.
    if (kind == TWKKindWrite) return {0x02, 0x03};
    if (kind == TWKKindRead && selector == kReadSelector) return {0x02, subcommand};
    if (kind == TWKKindRead && selector == kServiceStatusSelector) return {0xFF, subcommand};
    return {0x00, 0x00};
}

SCSIDataTransferDirection directionOf(TWKKind kind) {
    switch (kind) {
        case TWKKindRead: return kSCSIDataTransfer_FromTargetToInitiator;
        case TWKKindWrite: return kSCSIDataTransfer_FromInitiatorToTarget;
        default: return kSCSIDataTransfer_NoDataTransfer;
    }
}

// The length goes into bytes 6 to 9, high byte first: 256 becomes 00 00 01 00. Bytes not set here
// stay zero.
SCSICommandDescriptorBlock vendorBlock(TWKKind kind, UInt8 code, UInt32 length, UInt8 subcommand, UInt8 selector) {
    SCSICommandDescriptorBlock cdb{};
    cdb[0] = kVendorOpcode;
    cdb[1] = 0x07;
    cdb[6] = static_cast<UInt8>(length >> 24);
    cdb[7] = static_cast<UInt8>(length >> 16);
    cdb[8] = static_cast<UInt8>(length >> 8);
    cdb[9] = static_cast<UInt8>(length);
    std::tie(cdb[10], cdb[11]) = requestBytes(kind, subcommand, selector);
    cdb[12] = code;
    return cdb;
}

}  // namespace

// The superclass probes first, but its answer counts only when both IDs are present and numeric,
// the vendor matches and the product lies in the range, ends included. Null declines the device.
IOService* com_velmora_driver_QXRSCSIDriver::probe(IOService* provider, SInt32* score) {
    IOService* result = super::probe(provider, score);
    auto vendor = getParentProperty("idVendor");
    auto product = getParentProperty("idProduct");
    auto vendorId = vendor ? vendor->number() : std::nullopt;
    auto productId = product ? product->number() : std::nullopt;
    if (!vendorId || !productId) return nullptr;
    const auto vid = static_cast<UInt32>(*vendorId);
    const auto pid = static_cast<UInt32>(*productId);
    const bool ours = vid == kQXRUSBVendorID && pid >= kQXRFirstMassStorageProductID && pid <= kQXRLastMassStorageProductID;
    return ours ? result : nullptr;
}

bool com_velmora_driver_QXRSCSIDriver::start(IOService* provider) {
    const bool started = super::start(provider);
    // Published only after the superclass has started, so that clients cannot match a driver that
    // failed.
    if (started) registerService();
    return started;
}

bool com_velmora_driver_QXRSCSIDriver::InitializeDeviceSupport() { return super::InitializeDeviceSupport(); }

std::optional<PropertyValue> com_velmora_driver_QXRSCSIDriver::getParentProperty(const char* key) const {
    IOService* provider = getProvider();
    // The search starts at the attached provider, not at probe's argument; without one, probe
    // finds no IDs and declines.
    if (!provider) return std::nullopt;
    return provider->searchProperty(key, kIORegistryIterateParents | kIORegistryIterateRecursively);
}

IOReturn com_velmora_driver_QXRSCSIDriver::TWKSyncIO(TWKKind kind, IOMemoryDescriptor* buffer, UInt8 code,
                                                      UInt32 length, UInt8 subcommand, UInt8 selector) {
    // Arguments are checked before a task is obtained, so this return has nothing to release. From
    // the next step on, each path must release the task exactly once.
    if (kind != TWKKindNone && !buffer) return kIOReturnBadArgument;
    SCSITaskIdentifier task = GetSCSITask();
    if (!task) return kIOReturnBadArgument;

    SetCommandDescriptorBlock(task, vendorBlock(kind, code, length, subcommand, selector));
    SetTimeoutDuration(task, kTimeoutMs);
    SetDataTransferDirection(task, directionOf(kind));
    SCSIServiceResponse response;
    // The buffer must stay prepared while the command runs, so prepare and complete enclose
    // SendCommand. complete is called only after a successful prepare.
    if (buffer) {
        // Never send a task over memory that could not be prepared.
        if (buffer->prepare() != kIOReturnSuccess) {
            ReleaseSCSITask(task);
            return kIOReturnError;
        }
        SetDataBuffer(task, buffer);
        // This count comes from the buffer, while the block carries `length`. The user client
        // creates its descriptors with that same length, which keeps the two equal.
        SetRequestedDataTransferCount(task, buffer->getLength());
        response = SendCommand(task, kTimeoutMs);
        buffer->complete();
    } else {
        response = SendCommand(task, kTimeoutMs);
    }
    // Status and count belong to the task, so they are read before it is released.
    const SCSITaskStatus status = GetTaskStatus(task);
    const UInt64 count = GetRealizedDataTransferCount(task);
    IOLog("%s[%p]::%s(): service response: %u, task status: %u, transfer count: %llu\n",
          getMetaClass()->getClassName(), static_cast<void*>(this), "TWKSyncIO", response, status,
          static_cast<unsigned long long>(count));
    ReleaseSCSITask(task);
    // Both tests are needed: a task can complete its service and still end with a status such as
    // CHECK CONDITION.
    return response == kSCSIServiceResponse_TASK_COMPLETE && status == kSCSITaskStatus_GOOD ? kIOReturnSuccess
                                                                                          : kIOReturnError;
}

IOReturn com_velmora_driver_QXRSCSIDriver::TWKRead(IOMemoryDescriptor* buffer, UInt8 code, UInt32 length,
                                                    UInt8 subcommand, UInt8 selector) {
    return TWKSyncIO(TWKKindRead, buffer, code, length, subcommand, selector);
}

IOReturn com_velmora_driver_QXRSCSIDriver::TWKWrite(IOMemoryDescriptor* buffer, UInt8 code, UInt32 length,
                                                     UInt8 subcommand, UInt8 selector) {
    return TWKSyncIO(TWKKindWrite, buffer, code, length, subcommand, selector);
}

// With no data phase and selector 2, bytes 10 and 11 are zero, and so are the length and the code.
IOReturn com_velmora_driver_QXRSCSIDriver::TWKInit() { return TWKSyncIO(TWKKindNone, nullptr, 0, 0, 0, 2); }
