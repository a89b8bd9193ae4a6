#pragma once

#include "Platform/Foundation/Clock.h"

#include <functional>
#include <memory>
#include <thread>

// A thread whose join waits on the clock, so joining a thread that sleeps on
// virtual time lets that time pass.
class Thread {
public:
    explicit Thread(std::function<void()> body);
    ~Thread();  // joins
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    void join();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};
