#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using Duration = std::chrono::nanoseconds;

class ClockCondition;

// The one source of time for every sleep, wait, timer and time-out.
//
// Real time in the application. Virtual time in tests: a discrete-event clock
// that jumps to the earliest deadline only when every thread it knows of is
// blocked on it. A thread becomes known the first time it touches the clock
// (or when it calls registerCurrentThread) and stays known until it exits, so
// a thread that is running, or blocked on anything but the clock (a pipe, a
// socket, a child process), holds virtual time still.
class Clock {
public:
    using Time = std::chrono::nanoseconds;  // since the clock started
    using EventId = std::uint64_t;

    static Clock& shared();

    // Switches the process to virtual time. Call once, before other threads start.
    static void useVirtualTime();

    Time now();
    void sleepFor(Duration d);
    void sleepUntil(Time t);

    // Runs `action` on the clock's own timer thread once the clock reaches `at`.
    // Actions of one instant run in the order they were scheduled.
    EventId schedule(Time at, std::function<void()> action);
    EventId scheduleAfter(Duration d, std::function<void()> action);
    // False when the event already ran or was cancelled.
    bool cancel(EventId id);

    // Makes the calling thread known to the clock now (the main thread, workers).
    void registerCurrentThread();

    // The lock under every wait of the run-time core. Code that holds it
    // may read now() but must not call anything else that takes it.
    std::mutex& mutex() { return mutex_; }

    // For code that starts threads: count the new thread as known before it
    // runs (so time cannot jump past it while it starts up); the new thread
    // calls adoptReservedParticipant() first thing.
    void reserveParticipant();
    void reserveParticipantLocked();
    void adoptReservedParticipant();

    struct ThreadRecord;

private:
    friend class ClockCondition;
    friend class ClockExternalWait;
    struct Waiter;

    Clock() = default;
    void registerLocked();
    void unregisterThread();
    void advanceIfIdleLocked();
    void wakeLocked(Waiter& w, int reason);
    void timerThreadMain();
    Time realNow() const;

    bool virtual_ = false;
    std::mutex mutex_;
    std::atomic<long long> virtualNowNs_{0};
    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    int participants_ = 0;
    int blocked_ = 0;
    Waiter* waiters_ = nullptr;  // intrusive list of every thread waiting on the clock
    std::map<std::pair<Time, EventId>, std::function<void()>> events_;
    EventId nextEvent_ = 1;
    bool timerThreadStarted_ = false;
    ClockCondition* eventsChanged_ = nullptr;
    bool eventsDirty_ = false;
};

// A condition variable whose waits the clock takes part in. Every wait and
// notify happens under Clock::shared().mutex().
class ClockCondition {
public:
    enum class Result { Satisfied, TimedOut, Idle };

    ClockCondition() = default;
    ClockCondition(const ClockCondition&) = delete;
    ClockCondition& operator=(const ClockCondition&) = delete;

    // Blocks until `ready` holds (checked after each notify), the deadline
    // passes, or, with wakeWhenIdle, every known thread is blocked with no
    // deadline anywhere (virtual time only). Returns Satisfied whenever
    // `ready` holds on return.
    Result wait(std::unique_lock<std::mutex>& lock, std::optional<Clock::Time> deadline,
                const std::function<bool()>& ready, bool wakeWhenIdle = false);
    void notifyAll();

private:
    friend class Clock;
};

// A known thread that blocks outside the clock, such as the main thread inside
// a GUI toolkit's event loop. Between begin() and the next wake()/end() it
// holds no time back.
class ClockExternalWait {
public:
    void begin();
    void beginLocked();  // with Clock::shared().mutex() held
    void wake();  // from any thread; does nothing when not waiting
    void end() { wake(); }
    // Same as wake(), with Clock::shared().mutex() already held.
    void wakeLocked();

private:
    bool waiting_ = false;
};
