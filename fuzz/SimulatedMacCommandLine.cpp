// The simulated Mac's command line: arguments split at zero bytes.
#include "Simulator/SimulatedHostOptions.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One empty argument exists from the start, so back() is valid at the first byte. The bytes
    // "a", 0, 0, "b" give "a", "" and "b".
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    // An invalid_argument is an accepted refusal; another exception type escapes and ends the run
    // as a finding.
    try {
        SimulatedHostOptions::parse(arguments);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
