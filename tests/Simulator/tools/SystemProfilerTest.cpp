/*
 * Runs the simulated system_profiler through Shell::run and compares its complete text and exit
 * status. The fixture builds the machine on the exported host state, and what setFacts or
 * setOverview last stored there decides what the next run prints.
 */
#include "Simulator/SimulatedMachine.h"
#include "Stelvane_Body/Device/Shell.h"
#include "tests/fixtures/ExportedHostState.h"

#include <gtest/gtest.h>

namespace {

class SystemProfiler : public testing::Test {
protected:
    ExportedHostState host;
    SimulatedMachine machine{host.state()};
};

TEST_F(SystemProfiler, ReportsTheSimulatedMachinesHardware) {
    SimulatedMachine::Facts intel;
    intel.modelName = "MacBook Pro";
    intel.modelIdentifier = "MacBookPro16,1";
    // With an empty chip the report drops the Chip line and prints Processor Name in its place.
    intel.chip = "";
    intel.processorName = "8-Core Intel Core i9";
    intel.hardwareUUID = "0B8E3C51-AF27-4D19-8E6A-93C2F4D1B706";

    const auto report = [] { return Shell::run("system_profiler", {"SPHardwareDataType"}); };
    const std::string header = "Hardware:\n\n    Hardware Overview:\n\n";
    // This run comes before setFacts, so it shows the machine's initial facts, which give a chip
    // and no processor name.
    EXPECT_EQ(report().output, header +
                                   "      Model Name: MacBook Pro\n"
                                   "      Model Identifier: Mac14,7\n"
                                   "      Chip: Apple M2\n"
                                   "      Hardware UUID: 5F0C8A2E-7B1D-4C3E-9A6F-2D4B8E1C7A35\n\n");
    machine.setFacts(intel);
    EXPECT_EQ(report().output, header +
                                   "      Model Name: MacBook Pro\n"
                                   "      Model Identifier: MacBookPro16,1\n"
                                   "      Processor Name: 8-Core Intel Core i9\n"
                                   "      Hardware UUID: 0B8E3C51-AF27-4D19-8E6A-93C2F4D1B706\n\n");
    // The given lines replace the facts: each is indented by six spaces, with or without a colon,
    // and the heading and closing blank line stay.
    machine.setOverview("Model Identifier\nHardware UUID: A: B\n");
    EXPECT_EQ(report().output, header + "      Model Identifier\n      Hardware UUID: A: B\n\n");
    EXPECT_EQ(report().status, 0);
}

TEST_F(SystemProfiler, KnowsOnlyTheHardwareDataType) {
    const std::string usage = "Usage: system_profiler SPHardwareDataType (the only data type simulated)\n";
    // The argument list must be exactly the one data type; an extra argument before or after it is
    // refused too.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"SPSoftwareDataType"}, {"-json", "SPHardwareDataType"}, {"SPHardwareDataType", "x"}}) {
        const auto result = Shell::run("system_profiler", arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, usage);
    }
}

}  // namespace
