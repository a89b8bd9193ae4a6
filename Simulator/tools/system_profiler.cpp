// Stand-in for the macOS `system_profiler` on the simulated host. It knows one
// data type, the hardware overview, and answers it from the simulated
// machine's facts.
//
//   system_profiler SPHardwareDataType
#include "Simulator/SimulatedMachine.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) != "SPHardwareDataType") {
        std::cerr << "Usage: system_profiler SPHardwareDataType (the only data type simulated)\n";
        return 1;
    }
    auto state = SimulatedToolState::forTool("system_profiler");
    if (!state) return 1;
    std::cout << SimulatedMachine(*state).hardwareReport();
    return 0;
}
