#pragma once

#include <optional>
#include <string>
#include <string_view>

// A battery reading as one of five levels, by the camera's code.
enum class BatteryLevel { full = 0, high = 1, medium = 2, low = 3, exhausted = 4 };

// The level of a code 0-4; absent for any other.
std::optional<BatteryLevel> batteryLevel(int rawValue);
// "FULL", "HIGH", ...: tells two readings apart.
std::string_view stateText(BatteryLevel level);
// What the row shows beside the gauge.
std::string labelText(BatteryLevel level);

// What the gauge shows for a level: the picture, and for a charging level the
// picture it fades towards and back.
struct BatteryLevelPicture {
    std::optional<std::string> image;     // absent: the gauge keeps its image
    std::optional<std::string> fadesTo;   // absent: no animation
    bool clearsContents = false;
};
BatteryLevelPicture levelPicture(BatteryLevel level);
