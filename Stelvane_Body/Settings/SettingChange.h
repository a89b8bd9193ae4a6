#pragma once

#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/sDeviceParam.h"
#include "Stelvane_Body/Settings/SettingsPageState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Turns the option a user picked in a settings row into the camera command
// of the row (and the few follow-ups some rows need), keeps the camera's
// settings record in step with what the camera accepted, reports the change
// as a usage event, and has the failure shown when the camera refused it.
// No windows: the page hands in the camera and how to reach the world.
class SettingChange {
public:
    using Parameters = std::map<std::string, std::string>;
    struct Ports {
        std::function<bool(const std::string& uid, std::uint8_t cmd, long long value)> sendSettingValue;
        std::function<bool(const std::string& uid, std::uint8_t cmd, long long rawValue)> sendTimeZone;
        std::function<void(const std::string& name, const Parameters& parameters)> sendEvent;
        // The failure dialog, run until it is closed.
        std::function<void()> showFailure;
        // After every change, also one that sent nothing: the page rebuilds
        // itself and the camera's configuration file is rewritten.
        std::function<void()> closing;
    };
    // The camera the page shows. Its settings record is read and changed
    // only through `read` and `change` (under the registry's guard).
    struct Camera {
        std::string uid;
        std::string modelName;
        const CommandDictionary& commands;
        std::function<sDeviceParam()> read;
        std::function<void(const std::function<void(sDeviceParam&)>&)> change;
    };

    SettingChange(Ports ports, Camera camera, SettingsPageState& state)
        : ports_(std::move(ports)), camera_(std::move(camera)), state_(state) {}

    // index: the option's position; title: its text ("" for none).
    void popUpButtonDidChange(int index, const std::string& identifier, const std::string& title);

private:
    struct Row;
    static const Row* rowNamed(const std::string& identifier);

    void apply(int index, const std::string& identifier, const std::string& title);
    // Writes `value` with the command; false when the camera lacks it or refuses.
    bool write(const char* command, std::int64_t value);
    void fail(const std::string& action, const std::string& label);
    bool isUnchanged(const Row& row, int index, const sDeviceParam& values) const;
    void resolutionEffects(int index, const std::string& title, const std::string& label);
    void imageStabilizationEffects(int index);
    void otherEffects(const Row& row, int index);

    Ports ports_;
    Camera camera_;
    SettingsPageState& state_;
};
