#pragma once

// The kernel's process-wide state as a whole.
class IOKernel {
public:
    // Terminates every service, unloads every bundle and clears the injected
    // faults, so that the next test starts with an empty registry.
    static void reset();
};
