#pragma once

#include "Platform/Kernel/PropertyValue.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// A task (a process) as the kernel sees it: what its code signature entitles
// it to, and whether it runs as the superuser.
class Task {
public:
    explicit Task(PropertyTable entitlements = {}, bool superuser = false)
        : entitlements_(std::move(entitlements)), superuser_(superuser) {}
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // This process's own task, and the kernel's.
    static Task& self();
    static Task& kernel();

    std::optional<PropertyValue> entitlement(std::string_view name) const;
    void setEntitlement(const std::string& name, PropertyValue value);
    bool isSuperuser() const { return superuser_; }

private:
    mutable std::mutex mutex_;
    PropertyTable entitlements_;
    bool superuser_;
};

using task_t = Task*;
