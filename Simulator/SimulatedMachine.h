#pragma once

#include "Simulator/SimulatedToolState.h"

#include <filesystem>
#include <string>
#include <string_view>

// The simulated Mac's hardware as its stand-in `system_profiler
// SPHardwareDataType` reports it. The facts live in the host's state folder
// (the file "hardware", one "Key: Value" line a fact, bytes exactly as set),
// so a test may change them between two runs of the tool.
class SimulatedMachine {
public:
    struct Facts {
        std::string modelName = "MacBook Pro";
        std::string modelIdentifier = "Mac14,7";
        std::string chip = "Apple M2";  // Apple silicon; reported when not empty
        std::string processorName;      // Intel; reported when not empty
        std::string hardwareUUID = "5F0C8A2E-7B1D-4C3E-9A6F-2D4B8E1C7A35";
    };

    explicit SimulatedMachine(const SimulatedToolState& state);

    void setFacts(const Facts& facts) const;
    // Any lines at all, for machines whose report is odd.
    void setOverview(std::string_view lines) const;
    // The whole report: the default machine's until something is set.
    std::string hardwareReport() const;

private:
    static std::string overview(const Facts& facts);

    std::filesystem::path file_;
};
