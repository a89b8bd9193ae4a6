#pragma once

#include "Platform/Foundation/Clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSWindow;

// Waits for a camera that re-enumerates after a maintenance command: polls
// once a second, for at most 300 s, first for a driver service whose serial
// names currentUID, then for the camera's record with that UID, and then has
// the dialog that started the run closed and opened again in its result
// state (1 found, 2 timed out). Only one run is alive: starting one cancels
// the one before, whose result then reaches no dialog.
class Redetection {
public:
    static constexpr int kLastTick = 300;
    static constexpr int kFound = 1;
    static constexpr int kTimedOut = 2;

    using Progress = std::function<void(int tick)>;
    // The dialog window the result is for; nullopt: the first visible
    // maintenance dialog. Set from the main thread, kept by the worker.
    using Owner = std::optional<std::weak_ptr<NSWindow>>;

    // Starts a run and returns at once; the ticks (and `progress`, given
    // 0, 1, ... 300) run on the default global queue, the first at once.
    static void AsyncFind(Owner owner, Progress progress = {});
    // Whether a registered camera's record has the UID currentUID.
    static bool checkRedetectedDevice();
    // Whether one of the PlugInDeviceCnt cameras registered has exactly this UID.
    static bool isRegistered(const std::string& uid);
    // Main queue only: closes the owner's dialog (or the first visible one
    // in MaintenanceDialog's order) and opens it again with the result as its state.
    static void showAsyncFindResult(int result, const Owner& owner);
    // On the worker's queue: "Reboot begin", the camera's service searched for
    // every 300 ms for at most 300 s, the reboot command when its set has one,
    // the pause, then AsyncFind.
    static void rebootAndRedetect(Duration pause, Owner owner);
};
