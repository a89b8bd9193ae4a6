/*
 * Wraps a caller's address range with bounds-checked copying and a count of outstanding
 * preparations. Each successful prepare is balanced by one complete, and the range counts as
 * prepared while the count is above zero. The copy methods don't look at that count.
 */
#include "Platform/Kernel/IOMemoryDescriptor.h"

#include "Platform/Kernel/KernelFaults.h"

#include <algorithm>
#include <cstring>

OSDefineMetaClassAndStructors(IOMemoryDescriptor, OSObject)

IOMemoryDescriptor* IOMemoryDescriptor::withAddressRange(mach_vm_address_t address, mach_vm_size_t length,
                                                         IOOptionBits, task_t task) {
    // A zero address is accepted only with a zero length. The injected fault comes last, so
    // invalid arguments don't reach it.
    if (!task || (address == 0 && length > 0) || KernelFaults::shouldFail(KernelFault::MemoryDescriptorCreation)) {
        return nullptr;
    }
    auto* descriptor = new IOMemoryDescriptor();
    descriptor->address_ = reinterpret_cast<std::uint8_t*>(address);
    descriptor->length_ = length;
    return descriptor;
}

IOReturn IOMemoryDescriptor::prepare(IODirection) {
    if (KernelFaults::shouldFail(KernelFault::MemoryPrepare)) return kIOReturnNoResources;
    ++prepared_;
    return kIOReturnSuccess;
}

IOReturn IOMemoryDescriptor::complete(IODirection) {
    int prepared = prepared_.load();
    // A failed exchange reloads prepared, so the loop retries with the current count and stops at
    // zero instead of going negative. After a successful exchange prepared still holds the old
    // count, which is what the result tests.
    while (prepared > 0 && !prepared_.compare_exchange_weak(prepared, prepared - 1)) {
    }
    return prepared > 0 ? kIOReturnSuccess : kIOReturnNotOpen;
}

IOByteCount IOMemoryDescriptor::readBytes(IOByteCount offset, void* bytes, IOByteCount length) const {
    if (offset >= length_ || length == 0) return 0;
    // The subtraction can't wrap, because offset is below length_ here. With 512 bytes, offset 500
    // and a request for 100, 12 are copied.
    const IOByteCount count = std::min(length, length_ - offset);
    std::memcpy(bytes, address_ + offset, count);
    return count;
}

IOByteCount IOMemoryDescriptor::writeBytes(IOByteCount offset, const void* bytes, IOByteCount length) {
    if (offset >= length_ || length == 0) return 0;
    const IOByteCount count = std::min(length, length_ - offset);
    std::memcpy(address_ + offset, bytes, count);
    return count;
}
