#pragma once

#include "Stelvane_Body/Status/BatteryLevel.h"

#include <string>
#include <variant>

// A battery reading: a percentage, or a level.
class BatteryCapacity {
public:
    static BatteryCapacity capacity(int percentage) { return BatteryCapacity(percentage); }
    static BatteryCapacity level(BatteryLevel level) { return BatteryCapacity(level); }

    const int* percentage() const { return std::get_if<int>(&value_); }
    const BatteryLevel* batteryLevel() const { return std::get_if<BatteryLevel>(&value_); }

    // Tells whether two readings differ: "57%", "HIGH", ...
    std::string stateText() const;
    // What the row shows: "57%", "Full", "Charging...", "EXHAUSTED".
    std::string labelText() const;

    bool operator==(const BatteryCapacity&) const = default;

private:
    explicit BatteryCapacity(std::variant<int, BatteryLevel> value) : value_(value) {}
    std::variant<int, BatteryLevel> value_;
};
