/*
 * Formats a percentage itself and leaves a level to the free functions of the same names.
 */
#include "Stelvane_Body/Status/BatteryCapacity.h"

std::string BatteryCapacity::stateText() const {
    if (const int* p = percentage()) return std::to_string(*p) + "%";
    // A null percentage() means the variant holds a level.
    return std::string(::stateText(*batteryLevel()));
}

std::string BatteryCapacity::labelText() const {
    if (const int* p = percentage()) return std::to_string(*p) + "%";
    return ::labelText(*batteryLevel());
}
