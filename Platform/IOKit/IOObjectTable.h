#pragma once

#include "Platform/Kernel/IORegistryEntry.h"
#include "Platform/Kernel/IOUserClient.h"
#include "Platform/Kernel/Task.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

// The process's handles on kernel objects: registry entries, iterators and
// user-client connections. A handle counts its references; one kernel entry
// has one handle while any reference lasts.
class IOObjectTable {
public:
    using Handle = std::uint32_t;

    struct Iterator {
        std::vector<OSSharedPtr<IOService>> services;
        std::size_t next = 0;
    };
    struct Connection {
        OSSharedPtr<IOUserClient> client;
        task_t task;
    };
    using Object = std::variant<OSSharedPtr<IORegistryEntry>, std::shared_ptr<Iterator>, std::shared_ptr<Connection>>;

    static IOObjectTable& shared();

    // A new reference: to the entry's handle when it has one, else to a new handle.
    Handle insert(Object object);
    OSSharedPtr<IORegistryEntry> entry(Handle handle) const;
    std::shared_ptr<Iterator> iterator(Handle handle) const;
    std::shared_ptr<Connection> connection(Handle handle) const;

    bool retain(Handle handle);
    bool release(Handle handle);
    // Drops the handle whatever its count (a connection being closed).
    void remove(Handle handle);
    // Ends every connection of a task that has ended, as the kernel tells
    // the clients; returns how many there were.
    std::size_t endTask(task_t task);

    std::size_t liveHandles() const;

private:
    template <class T>
    T find(Handle handle) const;

    struct Slot {
        Object object;
        int references = 1;
    };
    // Under the mutex; the object is returned so that it is freed outside it.
    Object eraseLocked(std::map<Handle, Slot>::iterator slot);

    mutable std::mutex mutex_;
    std::map<Handle, Slot> slots_;
    std::map<const IORegistryEntry*, Handle> entryHandles_;
    Handle next_ = 0x1003;
};
