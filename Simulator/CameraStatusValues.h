#pragma once

#include "Simulator/CameraProfile.h"
#include "Simulator/CommandSetResponder.h"

#include <cstdint>
#include <mutex>
#include <string>

// What a camera keeps of the status page's commands: its user label in the
// forms of its set, its team-sync state, group and leader flag, what it
// reports of its reserved space, and how often it was asked to sound its
// buzzer. Writes change what later reads answer.
class CameraStatusValues {
public:
    // The settings held here rather than as fixed profile values.
    static constexpr EnumSettings kHeldSettings[] = {EnumSettings::TEAMSYNC, EnumSettings::TEAMSYNC_GROUP,
                                                     EnumSettings::BLE_TRIGGER_HOST};

    // The profile's label and settings; its "reservedSpace" text ("1200-250"), empty by default.
    explicit CameraStatusValues(const CameraProfile& profile);

    void answer(CommandSetResponder& commands);

    std::string label() const;
    // -1 for a setting the camera does not have.
    std::int64_t setting(EnumSettings setting) const;
    void setReservedSpace(std::string text);
    int buzzerCount() const;

    // "<count><%04x per scalar>" as the host writes it, cut at 32 bytes -> the label (as far as it came).
    static std::string labelFromHexPayload(const std::string& payload);

private:
    CommandSetResponder::Handler labelCommand(bool hexForm);
    CommandSetResponder::Handler settingCommand(EnumSettings setting);

    mutable std::mutex mutex_;
    std::string label_;
    std::map<EnumSettings, std::int64_t> settings_;
    std::string reservedSpace_;
    int buzzerCount_ = 0;
};
