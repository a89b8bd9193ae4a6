#pragma once

#include <string>
#include <string_view>

// Which command set a camera's firmware speaks. A camera knows this of itself:
// each model's firmware generations, by the first version that speaks each
// set. The host works the set out by a rule of its own; the two meet in the
// sets' tables.
class FirmwareGenerations {
public:
    FirmwareGenerations() = delete;

    // Empty for a model the table lacks or a firmware older than its first
    // generation: such a camera knows no code.
    static std::string commandSetOf(std::string_view model, std::string_view firmware);
};
