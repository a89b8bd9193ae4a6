/*
 * Formats kernel messages on the stack when they fit and on the heap when they don't, and wraps
 * the C allocator.
 */
#include "Platform/Kernel/IOLib.h"

#include "Platform/Foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

void IOLog(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass needs its own copy, which must be ended
    // on every path.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // 255 characters still fit beside the terminator; 256 take the heap path.
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(again);
        Log::kernel(std::string_view(small, static_cast<std::size_t>(length)));
        return;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    Log::kernel(text);
}

// A size of zero still asks for one byte, so a null result means failure.
void* IOMallocZero(std::size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

void IOFree(void* address, std::size_t) { std::free(address); }
