/*
 * Lets an entitled user process send vendor commands to the camera driver. A call enters
 * externalMethod, which picks a table row; the superclass dispatches it to a static handler, and
 * the handler unpacks the scalars and calls a member. The process must open the client before any
 * command, because TWKIO refuses to work unless this client holds the driver open. Closing, or the
 * end of the driver, gives that hold back.
 */
#include "SCSIDriver/QXRSCSIDriverUserClient.h"

#include "Platform/Kernel/IOLib.h"

#include <cstring>

OSDefineMetaClassAndStructors(com_velmora_driver_QXRSCSIDriverUserClient, IOUserClient)

using ThisClass = com_velmora_driver_QXRSCSIDriverUserClient;

namespace {

constexpr UInt32 kStructureSize = 256;
// Must equal the number of rows in Methods, since externalMethod uses it as the bound of the
// index.
constexpr UInt32 kMethodCount = 6;

enum : UInt32 { kKindNone = 0, kKindRead = 1, kKindWrite = 2, kKindInit = 3 };

ThisClass* client(OSObject* target) { return static_cast<ThisClass*>(target); }

}  // namespace

// The position of a row is the selector a process calls with, so the order is part of the
// interface. After the handler come the scalar input count, structure input size, scalar output
// count and structure output size. The handlers rely on these checks when they index scalarInput:
// sRead takes 3 scalars, sWrite only 2.
const IOExternalMethodDispatch ThisClass::Methods[6] = {
    {&ThisClass::sOpenUserClient, 0, 0, 0, 0},
    {&ThisClass::sCloseUserClient, 0, 0, 0, 0},
    {&ThisClass::sInit, 0, 0, 0, 0},
    {&ThisClass::sRead, 3, 0, 0, kStructureSize},
    {&ThisClass::sWrite, 2, kStructureSize, 0, 0},
    {&ThisClass::sServiceStatus, 3, 0, 0, kStructureSize},
};

IOReturn ThisClass::sOpenUserClient(OSObject* target, void*, IOExternalMethodArguments*) {
    return client(target)->openUserClient();
}

IOReturn ThisClass::sCloseUserClient(OSObject* target, void*, IOExternalMethodArguments*) {
    return client(target)->closeUserClient();
}

IOReturn ThisClass::sInit(OSObject* target, void*, IOExternalMethodArguments*) {
    // TWKIO answers this kind with TWKInit, so the zeros and the selector are not used.
    return client(target)->TWKIO(nullptr, 0, 0, 0, kKindNone, nullptr, 2);
}

IOReturn ThisClass::sRead(OSObject* target, void*, IOExternalMethodArguments* arguments) {
    const UInt64* scalar = arguments->scalarInput;
    // The scalars are code, length and subcommand, in that order. The final 3 is what makes the
    // driver build a plain read block.
    return client(target)->TWKIO(nullptr, static_cast<UInt8>(scalar[0]), static_cast<UInt32>(scalar[1]),
                                 static_cast<UInt8>(scalar[2]), kKindRead, arguments, 3);
}

IOReturn ThisClass::sWrite(OSObject* target, void*, IOExternalMethodArguments* arguments) {
    const UInt64* scalar = arguments->scalarInput;
    IOLog("sWrite argument = %llu %llu\n", static_cast<unsigned long long>(scalar[0]),
          static_cast<unsigned long long>(scalar[1]));
    // A write block has no place for a subcommand, hence the 0.
    return client(target)->TWKIO(arguments->structureInput, static_cast<UInt8>(scalar[0]),
                                 static_cast<UInt32>(scalar[1]), 0, kKindWrite, nullptr, 4);
}

IOReturn ThisClass::sServiceStatus(OSObject* target, void*, IOExternalMethodArguments* arguments) {
    const UInt64* scalar = arguments->scalarInput;
    // Same scalars as sRead; only selector 5 differs, which puts 0xFF into byte 10 of the block.
    return client(target)->TWKIO(nullptr, static_cast<UInt8>(scalar[0]), static_cast<UInt32>(scalar[1]),
                                 static_cast<UInt8>(scalar[2]), kKindRead, arguments, 5);
}

bool ThisClass::initWithTask(task_t owningTask, void* securityID, UInt32 type) {
    const bool initialised = super::initWithTask(owningTask, securityID, type);
    // Only the entitlement admits a task; being the superuser does not.
    auto entitlement = copyClientEntitlement(owningTask, kQXRUserClientEntitlement);
    // An entitlement that is present but not true is refused as well. The superclass result is
    // returned only once this check has passed.
    if (!entitlement || entitlement->boolean() != true) return false;
    IOLog("%s[%p]::%s(%p, %p, %u)\n", className(), static_cast<void*>(this), "initWithTask",
          static_cast<void*>(owningTask), securityID, type);
    fProvider = nullptr;
    return initialised;
}

bool ThisClass::start(IOService* provider) {
    IOLog("%s[%p]::%s(%p)\n", className(), static_cast<void*>(this), "start", static_cast<void*>(provider));
    // A provider of another class stops the start here, so a started client has a driver of the
    // right type in fProvider.
    fProvider = OSDynamicCast(com_velmora_driver_QXRSCSIDriver, provider);
    if (!fProvider) return false;
    return super::start(provider);
}

void ThisClass::stop(IOService* provider) {
    IOLog("%s[%p]::%s(%p)\n", className(), static_cast<void*>(this), "stop", static_cast<void*>(provider));
    super::stop(provider);
}

IOReturn ThisClass::externalMethod(UInt32 selector, IOExternalMethodArguments* arguments,
                                   const IOExternalMethodDispatch* dispatch, OSObject* target, void* reference) {
    IOLog("%s[%p]::%s(%d, %p, %p, %p, %p)\n", className(), static_cast<void*>(this), "externalMethod",
          static_cast<int>(selector), static_cast<void*>(arguments), static_cast<const void*>(dispatch),
          static_cast<void*>(target), reference);
    // For a known selector the table row replaces whatever dispatch was passed in, and the target
    // defaults to this client, which the handlers cast back. Other selectors reach the superclass
    // unchanged.
    if (selector < kMethodCount) {
        dispatch = &Methods[selector];
        if (!target) target = this;
    }
    return super::externalMethod(selector, arguments, dispatch, target, reference);
}

IOReturn ThisClass::clientClose() {
    IOLog("%s[%p]::%s()\n", className(), static_cast<void*>(this), "clientClose");
    // The driver is released before termination begins. The result is success even if the client
    // was not open or terminate fails.
    closeUserClient();
    if (!terminate()) IOLog("%s[%p]::%s(): terminate() failed.\n", className(), static_cast<void*>(this), "clientClose");
    return kIOReturnSuccess;
}

IOReturn ThisClass::clientDied() {
    IOLog("%s[%p]::%s()\n", className(), static_cast<void*>(this), "clientDied");
    return super::clientDied();
}

// Here, and in terminate and finalize, the call is logged and handed on unchanged.
bool ThisClass::willTerminate(IOService* provider, IOOptionBits options) {
    IOLog("%s[%p]::%s(%p, %ld)\n", className(), static_cast<void*>(this), "willTerminate",
          static_cast<void*>(provider), static_cast<long>(options));
    return super::willTerminate(provider, options);
}

bool ThisClass::didTerminate(IOService* provider, IOOptionBits options, bool* defer) {
    IOLog("%s[%p]::%s(%p, %ld, %p)\n", className(), static_cast<void*>(this), "didTerminate",
          static_cast<void*>(provider), static_cast<long>(options), static_cast<void*>(defer));
    // Covers a driver that goes away while still held open. After an earlier close this merely
    // returns kIOReturnNotOpen.
    closeUserClient();
    *defer = false;
    return super::didTerminate(provider, options, defer);
}

bool ThisClass::terminate(IOOptionBits options) {
    IOLog("%s[%p]::%s(%ld)\n", className(), static_cast<void*>(this), "terminate", static_cast<long>(options));
    return super::terminate(options);
}

bool ThisClass::finalize(IOOptionBits options) {
    IOLog("%s[%p]::%s(%ld)\n", className(), static_cast<void*>(this), "finalize", static_cast<long>(options));
    return super::finalize(options);
}

IOReturn ThisClass::openUserClient() {
    IOLog("%s[%p]::%s()\n", className(), static_cast<void*>(this), "openUserClient");
    // fProvider is null until start succeeds in its cast, and an inactive client is already being
    // torn down.
    if (!fProvider || isInactive()) return kIOReturnNotAttached;
    // The open is made in this client's name, which is what isOpen(this) tests later. A refusal is
    // reported as exclusive access.
    return fProvider->open(this) ? kIOReturnSuccess : kIOReturnExclusiveAccess;
}

IOReturn ThisClass::closeUserClient() {
    IOLog("%s[%p]::%s()\n", className(), static_cast<void*>(this), "closeUserClient");
    if (!fProvider) {
        IOLog("%s[%p]::%s(): returning kIOReturnNotAttached.\n", className(), static_cast<void*>(this),
              "closeUserClient");
        return kIOReturnNotAttached;
    }
    if (fProvider->isOpen(this)) {
        fProvider->close(this);
        return kIOReturnSuccess;
    }
    IOLog("%s[%p]::%s(): returning kIOReturnNotOpen.\n", className(), static_cast<void*>(this), "closeUserClient");
    return kIOReturnNotOpen;
}

// The gate for all commands. Attachment is checked first, then the open, and only then the
// arguments, so a client that has not opened gets kIOReturnNotOpen even for a bad length.
IOReturn ThisClass::TWKIO(const void* buffer, UInt8 code, UInt32 length, UInt8 subcommand, UInt32 kind,
                          IOExternalMethodArguments* arguments, UInt8 selector) {
    IOLog("%s[%p]::%s(%p, %d, %d, %d)\n", className(), static_cast<void*>(this), "TWKIO", buffer,
          static_cast<int>(length), static_cast<int>(subcommand), static_cast<int>(kind));
    if (!fProvider || isInactive()) return kIOReturnNotAttached;
    if (!fProvider->isOpen(this)) return kIOReturnNotOpen;
    if (kind == kKindNone || kind == kKindInit) return fProvider->TWKInit();
    // The limit is the size of the structures in the table: 256 passes, 257 does not.
    // Initialisation has returned by now, as it carries no data.
    if (length > kStructureSize) return kIOReturnBadArgument;
    if (kind == kKindWrite) return writeFrom(buffer, code, length, subcommand, selector);
    if (kind == kKindRead) return readInto(arguments, code, length, subcommand, selector);
    return kIOReturnError;
}

IOReturn ThisClass::writeFrom(const void* buffer, UInt8 code, UInt32 length, UInt8 subcommand, UInt8 selector) {
    // Wraps the caller's structure without copying it; with a length of 16, only its first 16
    // bytes are sent. OSNoRetain takes over the reference that withAddressRange created, so it is
    // released on return.
    OSSharedPtr<IOMemoryDescriptor> descriptor(
        IOMemoryDescriptor::withAddressRange(reinterpret_cast<mach_vm_address_t>(buffer), length, kIODirectionOut,
                                             &Task::kernel()),
        OSNoRetain);
    if (!descriptor) return kIOReturnError;
    return fProvider->TWKWrite(descriptor.get(), code, length, subcommand, selector);
}

IOReturn ThisClass::readInto(IOExternalMethodArguments* arguments, UInt8 code, UInt32 length, UInt8 subcommand,
                             UInt8 selector) {
    // The output must hold `length` bytes, because the copy below writes up to that many into it.
    if (!arguments || !arguments->structureOutput || arguments->structureOutputSize < length) return kIOReturnBadArgument;
    // The device writes into a zeroed kernel buffer first, so bytes it does not fill reach the
    // process as zeros and not as old kernel memory.
    void* kernelBuffer = IOMallocZero(length);
    OSSharedPtr<IOMemoryDescriptor> descriptor(
        kernelBuffer ? IOMemoryDescriptor::withAddressRange(reinterpret_cast<mach_vm_address_t>(kernelBuffer), length,
                                                            kIODirectionIn, &Task::kernel())
                     : nullptr,
        OSNoRetain);
    // Reached when either the allocation or the descriptor failed.
    if (!descriptor) {
        IOFree(kernelBuffer, length);
        return kIOReturnError;
    }
    const IOReturn result = fProvider->TWKRead(descriptor.get(), code, length, subcommand, selector);
    auto* output = static_cast<UInt8*>(arguments->structureOutput);
    // The copy is made even when the command failed, and the rest of the structure is cleared. For
    // a length of 16 in a structure of 256, 16 bytes are copied and 240 zeroed.
    const IOByteCount copied = descriptor->readBytes(0, output, length);
    std::memset(output + copied, 0, arguments->structureOutputSize - copied);
    // The descriptor refers to the buffer, so it has to go before the memory is freed.
    descriptor.reset();
    IOFree(kernelBuffer, length);
    return result;
}
