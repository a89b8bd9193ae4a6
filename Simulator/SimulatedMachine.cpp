/*
 * Keeps the hardware facts as plain lines in one file of the state folder and wraps them in a
 * report's headings and indentation. Nothing but the path is held in memory, so a report shows the
 * file as it is at that moment.
 */
#include "Simulator/SimulatedMachine.h"

#include <fstream>
#include <sstream>

SimulatedMachine::SimulatedMachine(const SimulatedToolState& state) : file_(state.folder() / "hardware") {}

void SimulatedMachine::setFacts(const Facts& facts) const { setOverview(overview(facts)); }

void SimulatedMachine::setOverview(std::string_view lines) const {
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << lines;
}

std::string SimulatedMachine::hardwareReport() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream lines;
    // No file means nothing was set, so the default facts are used; an empty file gives the
    // headings alone.
    if (in) lines << in.rdbuf();
    else lines << overview(Facts{});
    std::string report = "Hardware:\n\n    Hardware Overview:\n\n";
    for (std::string line; std::getline(lines, line);) report += "      " + line + "\n";
    return report + "\n";
}

std::string SimulatedMachine::overview(const Facts& facts) {
    std::string lines = "Model Name: " + facts.modelName + "\nModel Identifier: " + facts.modelIdentifier + "\n";
    if (!facts.chip.empty()) lines += "Chip: " + facts.chip + "\n";
    if (!facts.processorName.empty()) lines += "Processor Name: " + facts.processorName + "\n";
    return lines + "Hardware UUID: " + facts.hardwareUUID + "\n";
}
