#pragma once

#include "Simulator/HostControlConnection.h"
#include "Simulator/SimulatedDriverBundle.h"
#include "Simulator/SimulatedToolState.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

// How long a stand-in program waits for the simulated host: more than the host
// gives each client, so a tool queued behind one stalled client still gets its turn.
inline constexpr std::chrono::milliseconds kHostAnswerBound{10000};

// For the stand-in programs that ask the running simulated host: sends one
// request line, prints the answer's output and returns its exit status.
inline int askHost(const std::string& tool, const std::string& request,
                   std::chrono::milliseconds bound = kHostAnswerBound) {
    using Result = HostControlConnection::Result;
    auto state = SimulatedToolState::forTool(tool);
    if (!state) return 1;
    auto connection = HostControlConnection::connect(state->folder() / SimulatedDriverBundle::kSocketName, bound);
    if (!connection) {
        std::cerr << tool << ": the simulated host does not answer\n";
        return 1;
    }
    std::string answer;
    Result result = connection->writeAll(request + "\n");
    if (result == Result::done) result = connection->readToEnd(answer, 1 << 20);
    const auto newline = answer.find('\n');
    if (result == Result::timedOut) {
        std::cerr << tool << ": the simulated host did not answer within " << bound.count() / 1000.0 << " s\n";
        return 1;
    }
    if (result != Result::done || newline == std::string::npos) {
        std::cerr << tool << ": the simulated host's answer was cut off\n";
        return 1;
    }
    std::cout << answer.substr(newline + 1) << std::flush;
    return std::atoi(answer.substr(0, newline).c_str());
}
