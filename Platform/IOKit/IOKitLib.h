#pragma once

#include "Platform/Kernel/IOReturn.h"
#include "Platform/Kernel/IOTypes.h"
#include "Platform/Kernel/PropertyValue.h"
#include "Platform/Kernel/Task.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// User space's calls into the kernel: handles on registry objects, service
// matching, registry reads and user-client connections.

using mach_port_t = std::uint32_t;
using io_object_t = mach_port_t;
using io_service_t = io_object_t;
using io_iterator_t = io_object_t;
using io_connect_t = io_object_t;
using io_registry_entry_t = io_object_t;
using task_port_t = task_t;
using io_name_t = char[128];

inline constexpr mach_port_t MACH_PORT_NULL = 0;
inline constexpr mach_port_t kIOMainPortDefault = 0;
inline constexpr const char* kIOServicePlane = "IOService";

// This process's own task.
task_port_t mach_task_self();

kern_return_t IOObjectRetain(io_object_t object);
kern_return_t IOObjectRelease(io_object_t object);
// How many handles the process holds (for tests that look for leaks).
std::size_t IOObjectLiveHandleCount();

// A matching table for services of the class (or a subclass).
PropertyTable IOServiceMatching(const char* className);
// The registered services that match, in registration order.
kern_return_t IOServiceGetMatchingServices(mach_port_t mainPort, PropertyTable matching, io_iterator_t* existing);
// The next object, which the caller owns, or 0 at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);

std::optional<PropertyValue> IORegistryEntrySearchCFProperty(io_registry_entry_t entry, const char* plane,
                                                             const char* key, IOOptionBits options);
kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry, PropertyTable* properties,
                                                IOOptionBits options = 0);
kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name);
kern_return_t IORegistryEntryGetRegistryEntryID(io_registry_entry_t entry, std::uint64_t* entryID);

// Makes the service's user client for the task; fails for a service that has
// gone and for a task the driver does not admit.
kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, std::uint32_t type, io_connect_t* connect);
kern_return_t IOServiceClose(io_connect_t connect);
// Synchronous on the calling thread.
kern_return_t IOConnectCallMethod(io_connect_t connection, std::uint32_t selector, const std::uint64_t* input,
                                  std::uint32_t inputCount, const void* inputStruct, std::size_t inputStructCount,
                                  std::uint64_t* output, std::uint32_t* outputCount, void* outputStruct,
                                  std::size_t* outputStructCount);
