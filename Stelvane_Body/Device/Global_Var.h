#pragma once

// The process-wide registries of the cameras, their flags and the
// notification that tells the user interface they changed. Each lives for the
// whole process. trDevice, SNBSD2DevicePar and PlugInDeviceCnt are reached
// only through their guards (the semaphores of USBEventManager.shared, taken
// in that order); deviceModelList and the two current texts belong to the main
// thread; the flags are atomic and may be read anywhere.

#include "Platform/Foundation/Clock.h"
#include "Stelvane_Body/Device/DiskDriver_Parameter.h"
#include "Stelvane_Body/Device/GuardedRegistry.h"
#include "Stelvane_Body/Device/TrDeviceEntry.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QXRModel;

using DeviceParameterMap = std::map<std::string, std::shared_ptr<DiskDriver_Parameter>>;

// Registered cameras in registration order; selectedDeviceIndex indexes it.
GuardedRegistry<std::vector<TrDeviceEntry>>& trDevice();
// Registry key (the serial, plus the BSD name for the placeholder serial) -> record.
GuardedRegistry<DeviceParameterMap>& SNBSD2DevicePar();
GuardedRegistry<int>& PlugInDeviceCnt();

// The record under `key` (null when none), looked up under its guard.
std::shared_ptr<DiskDriver_Parameter> parametersForKey(const std::string& key);

// Reads fields of a record held elsewhere, under its guard.
template <class F>
auto readFields(const DiskDriver_Parameter& record, F&& f) {
    return SNBSD2DevicePar().read([&](const DeviceParameterMap&) { return std::forward<F>(f)(record); });
}
// Changes fields of a record, under its guard, on the main thread.
template <class F>
auto changeFields(DiskDriver_Parameter& record, F&& f) {
    return SNBSD2DevicePar().change([&](DeviceParameterMap&) { return std::forward<F>(f)(record); });
}

// Every camera the USB watcher found, in plug order (main thread only).
std::vector<std::shared_ptr<QXRModel>>& deviceModelList();

inline std::atomic<bool> isDeviceAdding{false};
// The time of the last registry change; the time of first use until then.
std::atomic<Clock::Time>& lastDeviceChangeDate();
// The camera (a trDevice position) that settings and tools address; -1 none.
inline std::atomic<int> selectedDeviceIndex{-1};
// The registered camera that selectedDeviceIndex names; none while it names no position of trDevice.
std::optional<TrDeviceEntry> selectedDeviceEntry();
inline std::atomic<bool> resetSettingsTab{true};

// Model name and raw firmware text of the camera last asked through
// StatusModel (main thread only).
std::string& currentModelName();
std::string& currentFWVersion();

namespace notification {
inline constexpr const char* statusDidGet = "statusDidGet";
// The local copy of the release notes is up to date with the cloud's.
inline constexpr const char* releaseNotesDidGet = "releaseNotesDidGet";
}

// Posts statusDidGet once, later, on the main queue; callable from any thread.
void postStatusDidGet();
// The same for releaseNotesDidGet.
void postReleaseNotesDidGet();
