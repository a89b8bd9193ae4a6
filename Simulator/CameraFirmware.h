#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/CameraBattery.h"
#include "Simulator/CameraClock.h"
#include "Simulator/CameraFlasher.h"
#include "Simulator/CameraProfile.h"
#include "Simulator/CameraSettingsStore.h"
#include "Simulator/CameraSecurity.h"
#include "Simulator/CameraStatusValues.h"
#include "Simulator/CameraWebcamSwitch.h"
#include "Simulator/CommandSetResponder.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The firmware of a camera of one profile: it speaks its command set and
// answers what the application asks when it gathers a camera (identity,
// label, lock, encryption, card state, the settings) with the profile's
// values, in the forms its set uses, and keeps its battery, its settings, its
// password and storage, and what the status page writes. It keeps every data phase it was sent,
// with the time on the clock, for tests to follow the host's exchange.
class CameraFirmware : public VendorResponder, public std::enable_shared_from_this<CameraFirmware> {
public:
    struct Exchange {
        Clock::Time at;
        VendorCommand::Kind kind;
        std::uint8_t code;
        std::optional<std::string> command;  // absent for a code outside the set
    };

    explicit CameraFirmware(CameraProfile profile);

    const CameraProfile& profile() const { return profile_; }
    const std::string& setName() const { return commands_.setName(); }
    CameraBattery& battery() { return battery_; }
    CameraStatusValues& statusValues() { return statusValues_; }
    CameraSettingsStore& settings() { return settings_; }
    CameraSecurity& security() { return security_; }
    CameraClock& clock() { return clock_; }
    CameraFlasher& flasher() { return flasher_; }
    CameraWebcamSwitch& webcamSwitch() { return webcamSwitch_; }

    // A camera with the profile's identity, running this firmware.
    std::shared_ptr<VirtualCamera> makeCamera();
    // Creates the folders the profile's volume ships with; a format empties it.
    void prepareVolume(const std::filesystem::path& volume);

    std::vector<Exchange> exchanges() const;
    void clearExchanges();

    std::optional<VendorAnswer> respond(const VendorCommand& command) override;
    void unplugged() override { flasher_.unplugged(); }

private:
    void answerIdentity();
    void answerLabels();
    void answerStates();
    void answerSettings();

    const CameraProfile profile_;
    CommandSetResponder commands_;
    CameraBattery battery_;
    CameraStatusValues statusValues_;
    CameraSettingsStore settings_;
    CameraSecurity security_;
    CameraClock clock_;
    CameraFlasher flasher_;
    CameraWebcamSwitch webcamSwitch_;
    mutable std::mutex mutex_;
    std::vector<Exchange> exchanges_;
};
