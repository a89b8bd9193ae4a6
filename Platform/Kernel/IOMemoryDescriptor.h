#pragma once

#include "Platform/Kernel/IOReturn.h"
#include "Platform/Kernel/IOTypes.h"
#include "Platform/Kernel/OSObject.h"
#include "Platform/Kernel/Task.h"

#include <atomic>

// Describes a range of memory for I/O. A transfer needs it prepared; the
// memory itself belongs to whoever made the descriptor and must outlive it.
class IOMemoryDescriptor : public OSObject {
    OSDeclareDefaultStructors(IOMemoryDescriptor)

public:
    // `options` is the direction of the transfer. Null when the range cannot be described.
    static IOMemoryDescriptor* withAddressRange(mach_vm_address_t address, mach_vm_size_t length,
                                                IOOptionBits options, task_t task);

    IOReturn prepare(IODirection forDirection = kIODirectionNone);
    IOReturn complete(IODirection forDirection = kIODirectionNone);
    bool isPrepared() const { return prepared_.load() > 0; }

    IOByteCount readBytes(IOByteCount offset, void* bytes, IOByteCount length) const;
    IOByteCount writeBytes(IOByteCount offset, const void* bytes, IOByteCount length);
    IOByteCount getLength() const { return length_; }

private:
    std::uint8_t* address_ = nullptr;
    IOByteCount length_ = 0;
    std::atomic<int> prepared_{0};
};
