/*
 * Turns the camera's battery codes into levels, and levels into their texts and gauge pictures.
 */
#include "Stelvane_Body/Status/BatteryLevel.h"

#include "Stelvane_Body/Common/LocalizedString.h"

std::optional<BatteryLevel> batteryLevel(int rawValue) {
    // Checked before the cast: 4 gives exhausted, while -1 and 5 give nothing. This needs the
    // codes to stay without gaps and exhausted to stay the highest.
    if (rawValue < 0 || rawValue > static_cast<int>(BatteryLevel::exhausted)) return std::nullopt;
    return static_cast<BatteryLevel>(rawValue);
}

std::string_view stateText(BatteryLevel level) {
    switch (level) {
    case BatteryLevel::full: return "FULL";
    case BatteryLevel::high: return "HIGH";
    case BatteryLevel::medium: return "MEDIUM";
    case BatteryLevel::low: return "LOW";
    case BatteryLevel::exhausted: return "EXHAUSTED";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string labelText(BatteryLevel level) {
    switch (level) {
    case BatteryLevel::full: return LocalizedString::Str::text("Full");
    case BatteryLevel::exhausted: return "EXHAUSTED";
    // High, medium and low share one text, so only the gauge tells them apart in the row.
    default: return LocalizedString::Str::text("Charging...");
    }
}

BatteryLevelPicture levelPicture(BatteryLevel level) {
    // A charging level fades to the picture one step up, low to medium for example; exhausted has
    // no picture and sets clearsContents instead.
    switch (level) {
    case BatteryLevel::full: return {"img_battery_level_full", std::nullopt};
    case BatteryLevel::high: return {"img_battery_level_high", "img_battery_level_full"};
    case BatteryLevel::medium: return {"img_battery_level_medium", "img_battery_level_high"};
    case BatteryLevel::low: return {"img_battery_level_low", "img_battery_level_medium"};
    case BatteryLevel::exhausted: return {std::nullopt, std::nullopt, true};
    }
    return {};
}
