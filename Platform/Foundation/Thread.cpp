/*
 * Wraps a std::thread whose body runs as a participant of the shared clock. The end is announced
 * through a flag guarded by the clock's mutex, and join waits for that flag before joining the
 * real thread.
 */
#include "Platform/Foundation/Thread.h"

struct Thread::State {
    bool finished = false;
    ClockCondition finishedChanged;
};

Thread::Thread(std::function<void()> body) : state_(std::make_shared<State>()) {
    // Reserved by the creator, before the new thread runs and adopts it.
    Clock::shared().reserveParticipant();
    thread_ = std::thread([state = state_, body = std::move(body)] {
        Clock& clock = Clock::shared();
        clock.adoptReservedParticipant();
        body();
        std::lock_guard lock(clock.mutex());
        state->finished = true;
        state->finishedChanged.notifyAll();
    });
}

Thread::~Thread() { join(); }

void Thread::join() {
    // Makes a second join, such as the destructor's, do nothing.
    if (!thread_.joinable()) return;
    {
        std::unique_lock lock(Clock::shared().mutex());
        state_->finishedChanged.wait(lock, std::nullopt, [this] { return state_->finished; });
    }
    thread_.join();
}
