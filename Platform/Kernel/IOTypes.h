#pragma once

#include <cstddef>
#include <cstdint>

// The kernel's integer types, by the names the drivers use.
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using SInt32 = std::int32_t;
using SInt64 = std::int64_t;

using IOOptionBits = UInt32;
using IOByteCount = UInt64;
using mach_vm_address_t = UInt64;
using mach_vm_size_t = UInt64;

using IODirection = UInt32;
inline constexpr IODirection kIODirectionNone = 0;
inline constexpr IODirection kIODirectionIn = 1;   // device to memory
inline constexpr IODirection kIODirectionOut = 2;  // memory to device
inline constexpr IODirection kIODirectionInOut = kIODirectionIn | kIODirectionOut;

// Registry search options.
inline constexpr IOOptionBits kIORegistryIterateRecursively = 0x00000001;
inline constexpr IOOptionBits kIORegistryIterateParents = 0x00000002;
