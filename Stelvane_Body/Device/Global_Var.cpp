/*
 * Holds the shared camera state behind accessor functions. The three registries borrow their
 * semaphores from USBEventManager and carry ranks 1 to 3, the order in which nested guards must be
 * taken. Lookups return copies or shared pointers, so callers keep a valid result after the guard
 * is released.
 */
#include "Stelvane_Body/Device/Global_Var.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Device/USBEventManager.h"

#include <cassert>

// Created on first use and never destroyed, so a worker still running at exit
// finds them whole.

GuardedRegistry<std::vector<TrDeviceEntry>>& trDevice() {
    static auto* registry =
        new GuardedRegistry<std::vector<TrDeviceEntry>>(USBEventManager::shared().trDevice_Block, 1);
    return *registry;
}

GuardedRegistry<DeviceParameterMap>& SNBSD2DevicePar() {
    static auto* registry = new GuardedRegistry<DeviceParameterMap>(USBEventManager::shared().SNBSD2DevicePar_Block, 2);
    return *registry;
}

GuardedRegistry<int>& PlugInDeviceCnt() {
    static auto* registry = new GuardedRegistry<int>(USBEventManager::shared().PlugInDeviceCnt_Block, 3);
    return *registry;
}

// The shared pointer keeps the record alive even if its key is removed meanwhile, but its fields
// still have to be read under the guard.
std::shared_ptr<DiskDriver_Parameter> parametersForKey(const std::string& key) {
    return SNBSD2DevicePar().read([&](const DeviceParameterMap& records) {
        auto found = records.find(key);
        return found == records.end() ? nullptr : found->second;
    });
}

// The index is loaded once and checked against one copy of the list, so a change in between cannot
// cause an access out of range. With two entries, -1 and 2 both give none.
std::optional<TrDeviceEntry> selectedDeviceEntry() {
    const int index = selectedDeviceIndex;
    const auto entries = trDevice().copy();
    if (index < 0 || index >= static_cast<int>(entries.size())) return std::nullopt;
    return entries[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<QXRModel>>& deviceModelList() {
    assert(MainLoop::isMainThread());
    static auto* list = new std::vector<std::shared_ptr<QXRModel>>();
    return *list;
}

// The start value is taken at the first call, not at program start.
std::atomic<Clock::Time>& lastDeviceChangeDate() {
    static auto* date = new std::atomic<Clock::Time>(Clock::shared().now());
    return *date;
}

std::string& currentModelName() {
    assert(MainLoop::isMainThread());
    static auto* text = new std::string();
    return *text;
}

std::string& currentFWVersion() {
    assert(MainLoop::isMainThread());
    static auto* text = new std::string();
    return *text;
}

namespace {

// Only the pointer is captured, so the name must outlive the queued block, as the notification
// constants do.
void postLater(const char* name) {
    DispatchQueue::main().async([name] { NotificationCenter::defaultCenter().post(name); });
}

}  // namespace

void postStatusDidGet() { postLater(notification::statusDidGet); }

void postReleaseNotesDidGet() { postLater(notification::releaseNotesDidGet); }
