/*
 * Picks the command set by walking a model's list of starting versions. commandSetOf looks the
 * model up by its exact name, turns the firmware and each starting version into numbers with
 * versionParts, and has reaches compare them. The last generation reached wins, so each model's
 * list must run from oldest to newest. The table is only read once it is built, so calls share no
 * changing state.
 */
#include "Simulator/FirmwareGenerations.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

namespace {

struct Generation {
    std::string_view from;  // the first firmware of the generation; "" for any
    std::string_view set;
};

const std::map<std::string_view, std::vector<Generation>, std::less<>>& generationsByModel() {
    // Built on the first call, which the language guards against two threads at once. The views
    // stay valid because they point at string literals.
    static const std::map<std::string_view, std::vector<Generation>, std::less<>> table{
        {"QXRAL", {{"", "QXRALCmd_0"}, {"1.4.00", "QXRALCmd_1"}, {"1.5.00", "QXRALCmd_2"},
                   {"1.7.00", "QXRALCmd_3"}, {"1.8.00", "QXRALCmd_4"}}},
        {"QXRDU", {{"", "QXRDUCmd_0"}, {"1.2.00", "QXRDUCmd_1"}, {"1.3.99", "QXRDUCmd_2"}, {"1.6.01", "QXRDUCmd_3"}}},
        {"QXRIS", {{"", "QXRISCmd_0"}, {"1.3.00", "QXRISCmd_1"}, {"1.4.01", "QXRISCmd_2"}, {"1.7.04", "QXRISCmd_3"}}},
        // Its firmware below 1.0.00 speaks a set of its own, which a profile names.
        {"QXREMV", {{"1.0.00", "QXREMVCmd_1"}, {"1.6.00", "QXREMVCmd_2"}, {"1.7.00", "QXREMVCmd_3"},
                    {"1.10.00", "QXREMVCmd_4"}, {"1.10.01", "QXREMVCmd_5"}, {"1.13.0", "QXREMVCmd_6"}}},
        {"QXRALW", {{"", "QXRALWCmd_0"}, {"1.0.0", "QXRALWCmd_1"}}},
        {"QXRKEV", {{"", "QXRKEVCmd_0"}, {"1.0.00", "QXRKEVCmd_1"}, {"1.1.00", "QXRKEVCmd_2"},
                    {"1.1.02", "QXRKEVCmd_3"}, {"1.3.0", "QXRKEVCmd_4"}}},
        {"KV7426", {{"", "KV7426Cmd_0"}, {"1.0.00", "KV7426Cmd_1"}}},
        {"KV7428", {{"", "KV7428Cmd_0"}, {"1.0.00", "KV7428Cmd_1"}}},
        {"KV7429", {{"", "KV7429Cmd_0"}}},
        {"KV7482", {{"", "KV7482Cmd_0"}, {"1.1.0", "KV7482Cmd_1"}, {"1.3.0", "KV7482Cmd_2"}}},
        {"KV7486", {{"", "KV7486Cmd_0"}, {"1.0.2", "KV7486Cmd_1"}}},
        {"KV7488", {{"", "KV7488Cmd_0"}, {"1.0.0", "KV7488Cmd_1"}}},
        {"KV7489", {{"", "KV7489Cmd_0"}, {"1.0.0", "KV7489Cmd_1"}}},
        {"KV7472", {{"", "KV7472Cmd_0"}, {"1.1.0", "KV7472Cmd_1"}}},
        {"KV7476", {{"", "KV7476Cmd_0"}, {"1.0.2", "KV7476Cmd_1"}}},
        {"KV7434", {{"", "KV7434Cmd_0"}, {"1.0.0", "KV7434Cmd_1"}}},
        {"KV7454", {{"", "KV7454Cmd_0"}, {"1.0.1", "KV7454Cmd_1"}}},
        {"KV7452", {{"", "KV7452Cmd_0"}}},
    };
    return table;
}

// The numbers of a version's dotted lead ("1.10.01_I0919" gives 1, 10, 1).
std::vector<int> versionParts(std::string_view version) {
    std::vector<int> parts;
    const char* at = version.data();
    const char* const end = at + version.size();
    for (;;) {
        int part = 0;
        const auto [next, error] = std::from_chars(at, end, part);
        // A part that is no number, or too large for an int, ends the list: "" gives no parts and
        // "1." gives just 1.
        if (error != std::errc{}) return parts;
        parts.push_back(part);
        if (next == end || *next != '.') return parts;
        at = next + 1;
    }
}

// Missing parts count as 0: 1.0 is 1.0.0.
bool reaches(std::vector<int> version, std::vector<int> from) {
    const std::size_t length = std::max(version.size(), from.size());
    version.resize(length);
    from.resize(length);
    // Vectors compare number by number from the left, so 1.10.01 reaches 1.7.00 because 10 is
    // above 7; compared as text it would not.
    return version >= from;
}

}  // namespace

std::string FirmwareGenerations::commandSetOf(std::string_view model, std::string_view firmware) {
    const auto found = generationsByModel().find(model);
    if (found == generationsByModel().end()) return {};
    std::string set;
    // QXREMV at 1.6.05 reaches 1.0.00 and 1.6.00 but not 1.7.00, which leaves QXREMVCmd_2. A start
    // of "" counts as zeros.
    for (const Generation& generation : found->second)
        if (reaches(versionParts(firmware), versionParts(generation.from))) set = generation.set;
    return set;
}
