/*
 * Maps integer handles to reference-counted slots, each holding a registry entry, an iterator or a
 * connection. A second map from entry to handle lets insert reuse an entry's handle, and the two
 * maps must change together under the mutex. Lookups copy the pointer out under the lock, so what
 * they return outlives the slot. Objects leaving the table are let go, or told of it, only after
 * the lock is dropped.
 */
#include "Platform/IOKit/IOObjectTable.h"

IOObjectTable& IOObjectTable::shared() {
    // Never deleted, so handles can still be released by destructors that run at exit.
    static auto* table = new IOObjectTable();
    return *table;
}

IOObjectTable::Handle IOObjectTable::insert(Object object) {
    std::lock_guard lock(mutex_);
    const auto* entry = std::get_if<OSSharedPtr<IORegistryEntry>>(&object);
    if (entry) {
        // The first insert of an entry might give 0x1003 with a count of 1; inserting it again
        // returns 0x1003 with a count of 2, and the next new object gets 0x1004.
        if (auto known = entryHandles_.find(entry->get()); known != entryHandles_.end()) {
            ++slots_.at(known->second).references;
            return known->second;
        }
    }
    const Handle handle = next_++;
    if (entry) entryHandles_.emplace(entry->get(), handle);
    slots_.emplace(handle, Slot{std::move(object)});
    return handle;
}

template <class T>
T IOObjectTable::find(Handle handle) const {
    std::lock_guard lock(mutex_);
    auto found = slots_.find(handle);
    if (found == slots_.end()) return nullptr;
    const T* object = std::get_if<T>(&found->second.object);
    return object ? *object : nullptr;
}

OSSharedPtr<IORegistryEntry> IOObjectTable::entry(Handle handle) const {
    return find<OSSharedPtr<IORegistryEntry>>(handle);
}

std::shared_ptr<IOObjectTable::Iterator> IOObjectTable::iterator(Handle handle) const {
    return find<std::shared_ptr<Iterator>>(handle);
}

std::shared_ptr<IOObjectTable::Connection> IOObjectTable::connection(Handle handle) const {
    return find<std::shared_ptr<Connection>>(handle);
}

bool IOObjectTable::retain(Handle handle) {
    std::lock_guard lock(mutex_);
    auto found = slots_.find(handle);
    if (found == slots_.end()) return false;
    ++found->second.references;
    return true;
}

IOObjectTable::Object IOObjectTable::eraseLocked(std::map<Handle, Slot>::iterator slot) {
    Object object = std::move(slot->second.object);
    // Without this, the next insert of the same entry, or of a new one at the same address, would
    // look up a slot that is gone.
    if (auto* entry = std::get_if<OSSharedPtr<IORegistryEntry>>(&object)) entryHandles_.erase(entry->get());
    slots_.erase(slot);
    return object;
}

bool IOObjectTable::release(Handle handle) {
    // Declared before the lock, hence destroyed after it: a destructor that calls back into the
    // table would otherwise block on the mutex.
    Object last;  // freed outside the lock
    std::lock_guard lock(mutex_);
    auto found = slots_.find(handle);
    if (found == slots_.end()) return false;
    if (--found->second.references == 0) last = eraseLocked(found);
    return true;
}

void IOObjectTable::remove(Handle handle) {
    Object last;  // freed outside the lock
    std::lock_guard lock(mutex_);
    if (auto found = slots_.find(handle); found != slots_.end()) last = eraseLocked(found);
}

std::size_t IOObjectTable::endTask(task_t task) {
    std::vector<std::shared_ptr<Connection>> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto slot = slots_.begin(); slot != slots_.end();) {
            auto* connection = std::get_if<std::shared_ptr<Connection>>(&slot->second.object);
            if (connection && (*connection)->task == task) {
                ended.push_back(*connection);
                // Connections have no place in entryHandles_, so erasing the slot is enough.
                slot = slots_.erase(slot);
            } else {
                ++slot;
            }
        }
    }
    for (const auto& connection : ended) connection->client->clientDied();
    return ended.size();
}

std::size_t IOObjectTable::liveHandles() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
}
