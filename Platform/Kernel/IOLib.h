#pragma once

#include <cstddef>

// The kernel's printf into the kernel log.
void IOLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

void* IOMallocZero(std::size_t size);
void IOFree(void* address, std::size_t size);
