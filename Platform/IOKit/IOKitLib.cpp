/*
 * Turns the caller's integer handles into kernel objects through the shared IOObjectTable, calls
 * the object, and hands results back as plain values or new handles. A search goes from a matching
 * table to an iterator handle, and from there to one service handle per IOIteratorNext.
 * IOServiceOpen turns a service handle into a connection handle, which IOConnectCallMethod needs
 * and IOServiceClose ends. Lookups return owning pointers, so an object stays alive for the length
 * of a call even if its handle is dropped meanwhile.
 */
#include "Platform/IOKit/IOKitLib.h"

#include "Platform/IOKit/IOObjectTable.h"
#include "Platform/Kernel/IOService.h"
#include "Platform/Kernel/IOUserClient.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

IOObjectTable& table() { return IOObjectTable::shared(); }

// Gives null for a dead handle and for an entry that is not a service. The cast yields a bare
// pointer, so the result takes a reference of its own before the one in entry goes away.
OSSharedPtr<IOService> serviceFor(io_service_t handle) {
    auto entry = table().entry(handle);
    return OSSharedPtr<IOService>(OSDynamicCast(IOService, entry.get()), OSRetain);
}

}  // namespace

task_port_t mach_task_self() { return &Task::self(); }

kern_return_t IOObjectRetain(io_object_t object) {
    return table().retain(object) ? kIOReturnSuccess : kIOReturnBadArgument;
}

kern_return_t IOObjectRelease(io_object_t object) {
    return table().release(object) ? kIOReturnSuccess : kIOReturnBadArgument;
}

std::size_t IOObjectLiveHandleCount() { return table().liveHandles(); }

PropertyTable IOServiceMatching(const char* className) { return {{"IOProviderClass", className}}; }

kern_return_t IOServiceGetMatchingServices(mach_port_t, PropertyTable matching, io_iterator_t* existing) {
    if (!existing) return kIOReturnBadArgument;
    auto iterator = std::make_shared<IOObjectTable::Iterator>();
    // The list is fixed here: services that arrive later are not added to this iterator. When
    // nothing matches, the caller still gets a handle to release, and its first IOIteratorNext
    // returns 0.
    iterator->services = IOService::getMatchingServices(matching);
    *existing = table().insert(std::move(iterator));
    return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t handle) {
    auto iterator = table().iterator(handle);
    if (!iterator || iterator->next >= iterator->services.size()) return 0;
    OSSharedPtr<IORegistryEntry> next = iterator->services[iterator->next++];
    // A service that already has a handle comes back under that same number with one more
    // reference, so each object taken needs its own release, even when two iterators yield equal
    // handles.
    return table().insert(std::move(next));
}

std::optional<PropertyValue> IORegistryEntrySearchCFProperty(io_registry_entry_t entry, const char* plane,
                                                             const char* key, IOOptionBits options) {
    auto object = table().entry(entry);
    // Only the service plane is accepted; another plane's name gives no value, just as a dead
    // handle does.
    if (!object || !plane || std::string_view(plane) != kIOServicePlane || !key) return std::nullopt;
    return object->searchProperty(key, options);
}

kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry, PropertyTable* properties, IOOptionBits) {
    auto object = table().entry(entry);
    if (!object || !properties) return kIOReturnBadArgument;
    *properties = object->dictionaryWithProperties();
    return kIOReturnSuccess;
}

kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name) {
    auto object = table().entry(entry);
    if (!object || !name) return kIOReturnBadArgument;
    const std::string text = object->getName();
    // An array parameter is really a pointer, so the size must come from the type: sizeof(name)
    // would be that of a pointer. A name of 200 bytes is cut to 127, which leaves the last of the
    // 128 for the terminator.
    const std::size_t length = std::min(text.size(), sizeof(io_name_t) - 1);
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
    return kIOReturnSuccess;
}

kern_return_t IORegistryEntryGetRegistryEntryID(io_registry_entry_t entry, std::uint64_t* entryID) {
    auto object = table().entry(entry);
    if (!object || !entryID) return kIOReturnBadArgument;
    *entryID = object->getRegistryEntryID();
    return kIOReturnSuccess;
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, std::uint32_t type, io_connect_t* connect) {
    auto target = serviceFor(service);
    if (!target || !owningTask || !connect) return kIOReturnBadArgument;
    IOUserClient* client = nullptr;
    const IOReturn result = target->newUserClient(owningTask, owningTask, type, &client);
    if (result != kIOReturnSuccess) return result;
    // newUserClient hands over a reference with the client, so the connection adopts it; retaining
    // again would keep the client alive after the close. The task is stored so that endTask can
    // find the connection.
    auto connection = std::make_shared<IOObjectTable::Connection>(
        IOObjectTable::Connection{OSSharedPtr<IOUserClient>(client, OSNoRetain), owningTask});
    *connect = table().insert(std::move(connection));
    return kIOReturnSuccess;
}

kern_return_t IOServiceClose(io_connect_t connect) {
    auto connection = table().connection(connect);
    if (!connection) return kIOReturnBadArgument;
    // The handle goes first, whatever its count, so later calls through it find no connection. The
    // local pointer keeps the client alive for clientClose.
    table().remove(connect);
    connection->client->clientClose();
    return kIOReturnSuccess;
}

// The kernel works on its own copies of the caller's structures, as the real
// one does for small ones: the output area is copied back whatever the result.
kern_return_t IOConnectCallMethod(io_connect_t connection, std::uint32_t selector, const std::uint64_t* input,
                                  std::uint32_t inputCount, const void* inputStruct, std::size_t inputStructCount,
                                  std::uint64_t* output, std::uint32_t* outputCount, void* outputStruct,
                                  std::size_t* outputStructCount) {
    auto target = table().connection(connection);
    if (!target) return kIOReturnBadArgument;
    const auto* inBytes = static_cast<const std::uint8_t*>(inputStruct);
    // A null input pointer gives an empty copy whatever count came with it.
    std::vector<std::uint8_t> structureIn(inBytes, inBytes ? inBytes + inputStructCount : inBytes);
    // The counts come in as the room the caller has, and size the kernel-side buffers; a null
    // count means no room.
    std::vector<std::uint64_t> scalarsOut(outputCount ? *outputCount : 0);
    std::vector<std::uint8_t> structureOut(outputStructCount ? *outputStructCount : 0);

    IOExternalMethodArguments arguments;
    arguments.scalarInput = input;
    arguments.scalarInputCount = inputCount;
    arguments.structureInput = structureIn.empty() ? nullptr : structureIn.data();
    arguments.structureInputSize = static_cast<UInt32>(structureIn.size());
    arguments.scalarOutput = scalarsOut.data();
    arguments.scalarOutputCount = static_cast<UInt32>(scalarsOut.size());
    arguments.structureOutput = structureOut.empty() ? nullptr : structureOut.data();
    arguments.structureOutputSize = static_cast<UInt32>(structureOut.size());
    const IOReturn result = target->client->externalMethod(selector, &arguments, nullptr, nullptr, nullptr);

    // The method may have changed the counts, so each is held to the room given. With room for 4
    // scalars, a method that reports 2 has 2 copied and one that reports 9 has 4; the caller's
    // count is set to the number copied.
    if (outputCount) {
        *outputCount = std::min<std::uint32_t>(arguments.scalarOutputCount, *outputCount);
        std::copy_n(scalarsOut.begin(), *outputCount, output);
    }
    if (outputStructCount && outputStruct) {
        const std::size_t size = std::min<std::size_t>(arguments.structureOutputSize, structureOut.size());
        std::copy_n(structureOut.begin(), size, static_cast<std::uint8_t*>(outputStruct));
        *outputStructCount = size;
    }
    return result;
}
