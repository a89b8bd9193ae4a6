#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/CommandSetResponder.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>

// A camera's battery: it drains on the clock while no charger is attached and
// charges while one is, within 0-100 %. It answers whether it charges and its
// charge, as a percentage or as a level by the camera's command set: a
// charging battery reports the level it is at (high, medium, low), one that
// is not reports full, and an empty one exhausted.
class CameraBattery {
public:
    static constexpr double kDrainPerMinute = 1.0;   // percent
    static constexpr double kChargePerMinute = 2.0;  // percent

    // A profile's "battery": {"percentage": 0-100, "charger": true/false}; 80 % without a charger by default.
    explicit CameraBattery(const nlohmann::json& profile = {});

    void answer(CommandSetResponder& commands);

    double percentage() const;
    void setPercentage(double percentage);
    bool isChargerAttached() const;
    void attachCharger(bool attached);
    // A byte the camera answers in place of its charge (a faulty reading such as 0xFF); absent: its charge.
    void setReplyByte(std::optional<std::uint8_t> reply);

    // The camera's answers.
    std::uint8_t capacityByte() const;
    std::uint8_t levelCode() const;

private:
    double percentageLocked(Clock::Time now) const;
    void rebaseLocked();

    mutable std::mutex mutex_;
    Clock::Time since_;
    double percentageSince_ = 80;
    bool charger_ = false;
    std::optional<std::uint8_t> reply_;
};
