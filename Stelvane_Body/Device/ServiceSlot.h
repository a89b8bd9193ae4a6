#pragma once

#include <atomic>
#include <cassert>
#include <memory>

// The one process-wide implementation of a service interface that device access
// calls; the shell installs it at start-up, and `Fallback` answers until then.
// Read and replaced whole from any thread.
template <class Interface, class Fallback>
class ServiceSlot {
public:
    static std::shared_ptr<Interface> get() { return slot().load(); }
    static void set(std::shared_ptr<Interface> service) {
        assert(service);
        slot().store(std::move(service));
    }

private:
    static std::atomic<std::shared_ptr<Interface>>& slot() {
        static auto* held = new std::atomic<std::shared_ptr<Interface>>(std::make_shared<Fallback>());
        return *held;
    }
};
