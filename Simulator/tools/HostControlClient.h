#pragma once

#include "Simulator/HostControlConnection.h"
#include "Simulator/SimulatedDriverBundle.h"
#include "Simulator/SimulatedToolState.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

// How long a stand-in program waits for the simulated host: more than the host
// gives each client, so a tool queued behind one stalled client still gets its turn.
inline constexpr std::chrono::milliseconds kHostAnswerBound{10000};

// One request to the simulated host whose tool state is in `stateFolder`.
struct HostReply {
    enum class Outcome { answered, notListening, timedOut, cutOff };
    Outcome outcome = Outcome::answered;
    int status = 0;
    std::string output;
};

inline HostReply exchangeWithHost(const std::filesystem::path& stateFolder, const std::string& request,
                                  std::chrono::milliseconds bound) {
    using Result = HostControlConnection::Result;
    auto connection = HostControlConnection::connect(stateFolder / SimulatedDriverBundle::kSocketName, bound);
    if (!connection) return {HostReply::Outcome::notListening};
    std::string answer;
    Result result = connection->writeAll(request + "\n");
    if (result == Result::done) result = connection->readToEnd(answer, 1 << 20);
    const auto newline = answer.find('\n');
    if (result == Result::timedOut) return {HostReply::Outcome::timedOut};
    if (result != Result::done || newline == std::string::npos) return {HostReply::Outcome::cutOff};
    return {HostReply::Outcome::answered, std::atoi(answer.substr(0, newline).c_str()), answer.substr(newline + 1)};
}

// What a tool says when the host did not answer in full; 1.
inline int hostDidNotAnswer(const std::string& tool, HostReply::Outcome outcome, std::chrono::milliseconds bound) {
    if (outcome == HostReply::Outcome::timedOut)
        std::cerr << tool << ": the simulated host did not answer within " << bound.count() / 1000.0 << " s\n";
    else if (outcome == HostReply::Outcome::cutOff)
        std::cerr << tool << ": the simulated host's answer was cut off\n";
    else
        std::cerr << tool << ": the simulated host does not answer\n";
    return 1;
}

// For the stand-in programs that ask the running simulated host named by
// their environment: sends one request line, prints the answer's output and
// returns its exit status.
inline int askHost(const std::string& tool, const std::string& request,
                   std::chrono::milliseconds bound = kHostAnswerBound) {
    auto state = SimulatedToolState::forTool(tool);
    if (!state) return 1;
    const HostReply reply = exchangeWithHost(state->folder(), request, bound);
    if (reply.outcome != HostReply::Outcome::answered) return hostDidNotAnswer(tool, reply.outcome, bound);
    std::cout << reply.output << std::flush;
    return reply.status;
}
