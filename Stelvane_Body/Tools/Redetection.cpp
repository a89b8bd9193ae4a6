/*
 * Runs one polling loop at a time for a returning camera and hands its single result to the main
 * queue. rebootAndRedetect sends the command and calls AsyncFind, which installs a Run and starts
 * its timer; tick moves from the service search to the record check, and deliver retires the Run
 * before showAsyncFindResult reopens the dialog. The live Run pointer is shared between threads
 * under runMutex. currentUID must be set before a run starts, because both lookups read it.
 */
#include "Stelvane_Body/Tools/Redetection.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DispatchSourceTimer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Tools/CameraServiceWait.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"

#include <cassert>
#include <chrono>
#include <mutex>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr Duration kReopenPause = 50ms;

// One re-detection: its timer, its tick counter and whom its result is for.
struct Run {
    std::shared_ptr<DispatchSourceTimer> timer = std::make_shared<DispatchSourceTimer>(DispatchQueue::global());
    int counter = -1;  // touched by the ticks only, which never overlap
    Redetection::Progress progress;
    Redetection::Owner owner;
};

// Allocated once and never destroyed, so a tick still running on the global queue at exit can lock
// it.
std::mutex& runMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// The live run; a newer run replaces (and cancels) it.
std::shared_ptr<Run>& liveRun() {
    static auto* run = new std::shared_ptr<Run>;
    return *run;
}

bool isLive(const Run* run) {
    std::lock_guard lock(runMutex());
    return liveRun().get() == run;
}

// Ends the run when it is still the live one; true when it was.
bool endRun(const Run* run) {
    // Declared outside the locked block, so the timer is cancelled and this reference dropped
    // after the mutex is released.
    std::shared_ptr<Run> ended;
    {
        std::lock_guard lock(runMutex());
        if (liveRun().get() != run) return false;
        ended = std::move(liveRun());
        liveRun().reset();
    }
    ended->timer->cancel();
    return true;
}

// A run replaced in the middle of a tick fails endRun here and posts nothing. The pointer stays
// valid after endRun because the timer's handler holds a shared_ptr for the whole tick.
void deliver(const Run* run, int result) {
    if (!endRun(run)) return;
    // The owner travels with the block: the run is gone by then.
    DispatchQueue::main().async([result, owner = run->owner] { Redetection::showAsyncFindResult(result, owner); });
}

bool hasServiceForCurrentUID() {
    return static_cast<bool>(DriverService::find(currentUID().get()));
}

// The counter starts at -1, so the first tick is 0. Tick 300 times out before any lookup, which
// makes tick 299 the last that can find the camera. Finding the service uses up its tick: with the
// service seen at tick 4, the record is checked at tick 5 at the earliest.
void tick(Run* run) {
    if (!isLive(run)) return;
    ++run->counter;
    if (run->progress) run->progress(run->counter);
    Log::line("AsyncFind counter = " + std::to_string(run->counter));
    if (run->counter == Redetection::kLastTick) return deliver(run, Redetection::kTimedOut);
    if (!asyncFindServiceFound) {
        if (hasServiceForCurrentUID()) asyncFindServiceFound = true;
        return;
    }
    // While a device is being added the record check waits for a later tick, but the count towards
    // the timeout goes on.
    if (isDeviceAdding) return;
    if (Redetection::checkRedetectedDevice()) deliver(run, Redetection::kFound);
}

// "stopDetection" at most once in about 6 s; diagnostics only.
void logStopDetection() {
    if (stopDetectionLogged.exchange(true)) return;
    Log::system("stopDetection");
    DispatchQueue::global().asyncAfter(1s, [] {
        Log::system("startDetection");
        DispatchQueue::global().asyncAfter(5s, [] {
            static const DispatchQueue rearming("isRetryFoundDeviceeQueue");
            rearming.sync([] { stopDetectionLogged = false; });
        });
    });
}

// An owner whose window is gone locks to null and never equals the visible window passed in, so
// that result reaches no dialog.
bool isOwnersWindow(const std::shared_ptr<NSWindow>& window, const Redetection::Owner& owner) {
    return !owner || owner->lock() == window;
}

}  // namespace

void Redetection::AsyncFind(Owner owner, Progress progress) {
    asyncFindServiceFound = false;
    auto run = std::make_shared<Run>();
    run->progress = std::move(progress);
    run->owner = std::move(owner);
    // The run owns the timer and the timer owns this handler, so a strong capture would keep both
    // alive in a cycle.
    run->timer->setEventHandler([weak = std::weak_ptr<Run>(run)] {
        if (auto live = weak.lock()) tick(live.get());
    });
    run->timer->schedule(Duration::zero(), 1s);
    std::shared_ptr<Run> earlier;
    {
        std::lock_guard lock(runMutex());
        earlier = std::exchange(liveRun(), run);
    }
    if (earlier) earlier->timer->cancel();
    // Resumed only once the run is in liveRun: the first tick is due at once and would otherwise
    // find itself not live.
    run->timer->resume();
}

bool Redetection::checkRedetectedDevice() {
    const int count = PlugInDeviceCnt().copy();
    Log::system("PlugInDeviceCnt : " + std::to_string(count));
    if (count <= 0) {
        logStopDetection();
        return false;
    }
    return isRegistered(currentUID().get());
}

bool Redetection::isRegistered(const std::string& uid) {
    const int count = PlugInDeviceCnt().copy();
    const auto entries = trDevice().copy();
    // Count and list are copied separately and may disagree, so both bound the loop: a count of 3
    // with 2 entries checks 2. A record without a UID matches nothing, not even an empty uid.
    for (int i = 0; i < count && i < static_cast<int>(entries.size()); ++i) {
        const auto record = parametersForKey(entries[i].key());
        if (record && readFields(*record, [](const DiskDriver_Parameter& r) { return r.UID; }) == uid) return true;
    }
    return false;
}

void Redetection::showAsyncFindResult(int result, const Owner& owner) {
    assert(MainLoop::isMainThread());
    for (MaintenanceDialogKind kind : MaintenanceDialog::kAll) {
        std::shared_ptr<NSWindow>& window = MaintenanceDialog::window(kind);
        if (!window || !window->isVisible()) continue;
        if (!isOwnersWindow(window, owner)) continue;  // a dialog opened later is not this run's
        window->close();
        NSApplication::shared().abortModalForWindow(*window);
        window.reset();
        Clock::shared().sleepFor(kReopenPause);
        // The state is set before open, because the new dialog chooses what to show while it
        // loads.
        MaintenanceDialog::state(kind) = static_cast<std::uint8_t>(result);
        MaintenanceDialog::open(kind);
        return;
    }
}

// With no service in time, or no QXR_REBOOT in the set, no command is sent, yet the polling still
// starts and ends in a result.
void Redetection::rebootAndRedetect(Duration pause, Owner owner) {
    Log::line("Reboot begin");
    const std::string uid = currentUID().get();
    if (const DriverService service = CameraServiceWait::withinBound(uid)) {
        const CommandDictionary commands = currentCmdDic().get();
        if (const auto reboot = commands.find("QXR_REBOOT"); reboot != commands.end())
            NvUSBcmd::writeBytes(service.get(), reboot->second, {1});
    }
    if (pause > Duration::zero()) Clock::shared().sleepFor(pause);
    AsyncFind(std::move(owner));
}
