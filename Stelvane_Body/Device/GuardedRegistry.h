#pragma once

#include "Platform/Foundation/DispatchSemaphore.h"
#include "Platform/Foundation/MainLoop.h"

#include <cassert>
#include <utility>

namespace guarded_registry {
// The rank of the latest guard this thread holds, 0 for none; one for all registries.
inline int& heldRank() {
    thread_local int rank = 0;
    return rank;
}
}  // namespace guarded_registry

// A process-wide registry that is only reached with its guard held. The
// function given to read or change runs under the guard, so it must be short:
// no camera command, sleep, wait or synchronous dispatch in it (scheduling
// work asynchronously is fine), and it hands out copies, not references.
// Guards are taken in increasing rank; debug builds check the order, which
// also catches taking one guard twice on a thread.
template <class T>
class GuardedRegistry {
public:
    GuardedRegistry(DispatchSemaphore& guard, int rank) : guard_(guard), rank_(rank) {}
    GuardedRegistry(const GuardedRegistry&) = delete;
    GuardedRegistry& operator=(const GuardedRegistry&) = delete;

    template <class F>
    auto read(F&& f) const {
        Hold hold(*this);
        return std::forward<F>(f)(std::as_const(value_));
    }
    T copy() const {
        return read([](const T& value) { return value; });
    }
    // Changes are made on the main thread; workers send them there.
    template <class F>
    auto change(F&& f) {
        assert(MainLoop::isMainThread());
        Hold hold(*this);
        return std::forward<F>(f)(value_);
    }

private:
    class Hold {
    public:
        explicit Hold(const GuardedRegistry& registry) : registry_(registry), outer_(guarded_registry::heldRank()) {
            assert(outer_ < registry.rank_);
            registry_.guard_.wait();
            guarded_registry::heldRank() = registry_.rank_;
        }
        ~Hold() {
            guarded_registry::heldRank() = outer_;
            registry_.guard_.signal();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const GuardedRegistry& registry_;
        int outer_;
    };

    DispatchSemaphore& guard_;
    const int rank_;
    T value_{};
};
