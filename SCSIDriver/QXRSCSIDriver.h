#pragma once

#include "Platform/Kernel/IOMemoryDescriptor.h"
#include "Platform/Kernel/IOReturn.h"
#include "Platform/Kernel/IOSCSIPeripheralDeviceType00.h"

#include <optional>

// The data phase of a vendor command.
enum TWKKind : UInt32 {
    TWKKindNone = 0,
    TWKKindRead = 1,
    TWKKindWrite = 2,
};

// The camera's disk driver, which also carries the camera's vendor command
// (opcode 0xC5) for the user client.
class com_velmora_driver_QXRSCSIDriver : public IOSCSIPeripheralDeviceType00 {
    OSDeclareDefaultStructors(com_velmora_driver_QXRSCSIDriver)
    using super = IOSCSIPeripheralDeviceType00;

public:
    IOService* probe(IOService* provider, SInt32* score) override;
    bool start(IOService* provider) override;
    bool InitializeDeviceSupport() override;

    // The first value under `key` in the own table of the provider, its provider, and so on.
    std::optional<PropertyValue> getParentProperty(const char* key) const;

    IOReturn TWKSyncIO(TWKKind kind, IOMemoryDescriptor* buffer, UInt8 code, UInt32 length, UInt8 subcommand,
                       UInt8 selector);
    IOReturn TWKRead(IOMemoryDescriptor* buffer, UInt8 code, UInt32 length, UInt8 subcommand, UInt8 selector);
    IOReturn TWKWrite(IOMemoryDescriptor* buffer, UInt8 code, UInt32 length, UInt8 subcommand, UInt8 selector);
    IOReturn TWKInit();

    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 0);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 1);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 2);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 3);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 4);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 5);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 6);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 7);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 8);
    OSMetaClassDeclareReservedUnused(com_velmora_driver_QXRSCSIDriver, 9);
};
