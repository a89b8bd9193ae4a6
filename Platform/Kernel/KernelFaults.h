#pragma once

// Failures a test can ask the kernel for, each for the next n attempts.
enum class KernelFault { MemoryDescriptorCreation, MemoryPrepare, SCSITaskAllocation };

class KernelFaults {
public:
    static void failNext(KernelFault fault, int count = 1);
    // True when this attempt is to fail (and counts it).
    static bool shouldFail(KernelFault fault);
    static void reset();
};
