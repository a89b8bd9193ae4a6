/*
 * Defines the integer status values that kernel calls return, with zero for success and a distinct
 * nonzero value for each kind of failure.
 */
#pragma once

// Result codes of the kernel and of IOKit calls.
using IOReturn = int;
using kern_return_t = int;

// Equal to kIOReturnSuccess, and both types are int, so either constant can test either kind of
// result.
inline constexpr kern_return_t KERN_SUCCESS = 0;
inline constexpr IOReturn kIOReturnSuccess = 0;
// The unsigned literal is too large for a 32-bit int, so the cast makes the code negative:
// 0xE00002BC becomes -536870212. The same holds for the codes below, so compare with the constants
// or with success, not with a positive range.
inline constexpr IOReturn kIOReturnError = static_cast<IOReturn>(0xE00002BCu);
inline constexpr IOReturn kIOReturnNoMemory = static_cast<IOReturn>(0xE00002BDu);
inline constexpr IOReturn kIOReturnNoResources = static_cast<IOReturn>(0xE00002BEu);
inline constexpr IOReturn kIOReturnNoDevice = static_cast<IOReturn>(0xE00002C0u);
inline constexpr IOReturn kIOReturnBadArgument = static_cast<IOReturn>(0xE00002C2u);
inline constexpr IOReturn kIOReturnExclusiveAccess = static_cast<IOReturn>(0xE00002C5u);
inline constexpr IOReturn kIOReturnUnsupported = static_cast<IOReturn>(0xE00002C7u);
inline constexpr IOReturn kIOReturnNotOpen = static_cast<IOReturn>(0xE00002CDu);
inline constexpr IOReturn kIOReturnNotAttached = static_cast<IOReturn>(0xE00002D9u);
inline constexpr IOReturn kIOReturnNotPermitted = static_cast<IOReturn>(0xE00002E2u);
inline constexpr IOReturn kIOReturnNotFound = static_cast<IOReturn>(0xE00002F0u);
