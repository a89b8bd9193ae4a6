/*
 * Provides the two shared tasks, created on first use and never destroyed, and guards entitlements
 * with a per-task lock.
 */
#include "Platform/Kernel/Task.h"

Task& Task::self() {
    static Task* task = new Task();
    return *task;
}

Task& Task::kernel() {
    // Starts as superuser but with no entitlements, so lookups give absent until one is set.
    static Task* task = new Task({}, true);
    return *task;
}

std::optional<PropertyValue> Task::entitlement(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto found = entitlements_.find(name);
    if (found == entitlements_.end()) return std::nullopt;
    // Copied while the lock is held, so a later setEntitlement cannot change the caller's value.
    return found->second;
}

void Task::setEntitlement(const std::string& name, PropertyValue value) {
    std::lock_guard lock(mutex_);
    entitlements_.insert_or_assign(name, std::move(value));
}
