#include "Simulator/CameraFirmware.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The firmware answers what it is asked to read; a write it has nothing to
// keep finishes at once.
CommandSetResponder::Handler reading(Bytes answer) {
    return [answer = std::move(answer)](const VendorCommand& command) {
        VendorAnswer reply;
        if (command.kind != VendorCommand::Kind::Write) reply.data = answer;
        return reply;
    };
}

Bytes text(std::string_view value) {
    Bytes bytes(value.begin(), value.end());
    bytes.push_back(0);
    return bytes;
}

Bytes byte(std::int64_t value) { return {static_cast<std::uint8_t>(value)}; }

// The old firmware's version answer may start with a digit giving its length - 1.
std::string oldFirmwareVersion(const CameraProfile& profile) {
    if (!profile.firmwareLengthDigit) return profile.firmware;
    return std::to_string(profile.firmware.size()) + profile.firmware;
}

}  // namespace

CameraFirmware::CameraFirmware(CameraProfile profile)
    : profile_(std::move(profile)),
      commands_(profile_.commandSetName()),
      battery_(profile_.document.value("battery", nlohmann::json::object())),
      statusValues_(profile_),
      settings_(profile_),
      security_(profile_),
      flasher_(profile_) {
    answerIdentity();
    answerSettings();
    answerLabels();
    answerStates();
    flasher_.answer(commands_);  // over the identity answers and the reboot
}

void CameraFirmware::answerIdentity() {
    commands_.on("QXR_INFORMATION", reading(text(profile_.informationText())));
    commands_.on("QXR_UID", reading(text(profile_.uid)));
    commands_.on("QXR_MODEL", reading(text(profile_.model)));
    commands_.on("QXR_FWVERSION", reading(text(profile_.firmware)));
    commands_.on("QXR_FWVersion_Old", reading(text(oldFirmwareVersion(profile_))));
}

void CameraFirmware::answerLabels() {
    commands_.on("QXR_GetPersonalStamp", reading(text(profile_.label)));
    statusValues_.answer(commands_);
}

// The application asks whether the camera is password-protected through its
// lockable code.
void CameraFirmware::answerStates() {
    security_.answer(commands_);
    // Reset all erases the settings with the data and the password.
    commands_.on("QXR_RESETALL", [this](const VendorCommand& command) {
        if (command.kind != VendorCommand::Kind::Write) return VendorAnswer{};
        settings_.resetToDefaults();
        security_.resetAll();
        return VendorAnswer{};
    });
    commands_.on("QXR_SD_CARD_STATUS", reading(byte(profile_.cardError)));
    battery_.answer(commands_);
    clock_.answer(commands_);
    webcamSwitch_.answer(commands_);
}

// The settings the status page writes are the status values' own.
void CameraFirmware::answerSettings() { settings_.answer(commands_, CameraStatusValues::kHeldSettings); }

std::shared_ptr<VirtualCamera> CameraFirmware::makeCamera() {
    auto camera = std::make_shared<VirtualCamera>(profile_.identity());
    camera->setFirmware(shared_from_this());
    return camera;
}

void CameraFirmware::prepareVolume(const std::filesystem::path& volume) {
    security_.setVolume(volume);
    flasher_.setVolume(volume);
    for (const auto& folder : profile_.volumeFolders) std::filesystem::create_directories(volume / folder);
}

std::vector<CameraFirmware::Exchange> CameraFirmware::exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

void CameraFirmware::clearExchanges() {
    std::lock_guard lock(mutex_);
    exchanges_.clear();
}

std::optional<VendorAnswer> CameraFirmware::respond(const VendorCommand& command) {
    {
        std::lock_guard lock(mutex_);
        exchanges_.push_back({Clock::shared().now(), command.kind, command.code, commands_.commandFor(command.code)});
    }
    return commands_.respond(command);
}
