/*
 * Hands out one lock per camera from a shared table, whose entries live only while someone holds
 * or waits for them.
 */
#include "Stelvane_Body/Device/ServiceCommandLock.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NSLock.h"

#include <map>
#include <mutex>

struct ServiceCommandLock::Entry {
    NSLock lock;
    int users = 0;  // under the table's mutex
};

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::uint64_t, std::shared_ptr<ServiceCommandLock::Entry>> entries;
};

Table& table() {
    static auto* t = new Table();
    return *t;
}

}  // namespace

ServiceCommandLock::ServiceCommandLock(io_service_t service) {
    IORegistryEntryGetRegistryEntryID(service, &key_);
    {
        std::lock_guard guard(table().mutex);
        auto& entry = table().entries[key_];
        if (!entry) entry = std::make_shared<Entry>();
        // Counted before the lock is tried, so the entry cannot be erased while this command
        // waits. The table's mutex is released before that wait, or commands to other cameras
        // would stall too.
        ++entry->users;
        entry_ = entry;
    }
    if (MainLoop::isMainThread()) {
        held_ = entry_->lock.tryLock();
    } else {
        entry_->lock.lock();
        held_ = true;
    }
}

ServiceCommandLock::~ServiceCommandLock() {
    if (held_) entry_->lock.unlock();
    std::lock_guard guard(table().mutex);
    if (--entry_->users == 0) table().entries.erase(key_);
}
