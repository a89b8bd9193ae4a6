/*
 * Simulates a firmware update: an image file on the camera's volume is checked, a flash runs for a
 * set time on the shared clock, and its end replaces the running version and calls the restart
 * callback. An upgrade command or a reboot can start it; both go through flash, which schedules
 * finish. The state lives in a separate shared object, to which the command handlers and the
 * scheduled callback hold weak pointers, so they can outlast the flasher.
 */
#include "Simulator/CameraFlasher.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

using Outcome = VendorAnswer::Outcome;

// The version a valid image of the model carries; empty for anything else.
std::string imageVersion(const std::filesystem::path& file, const std::string& model) {
    std::ifstream in(file, std::ios::binary);
    std::string firstLine;
    if (!in || !std::getline(in, firstLine)) return "";
    std::istringstream words(firstLine);
    std::string magic, imageModel, version, rest;
    words >> magic >> imageModel >> version;
    // The first line must hold exactly three words: magic, model and version. A fourth word makes
    // the image invalid, as does another model.
    if (magic != CameraFlasher::kMagic || imageModel != model || version.empty() || (words >> rest)) return "";
    return version;
}

}  // namespace

struct CameraFlasher::State : std::enable_shared_from_this<State> {
    VendorAnswer upgrade(const VendorCommand& command);
    std::optional<VendorAnswer> flashOnReboot(const VendorCommand& command);
    // Reads the volume path without locking; the callers hold the mutex.
    std::string imageOnVolume() const { return imageVersion(volume / ("FW" + model + ".bin"), model); }
    VendorAnswer flash(const std::string& found);
    void finish(int run);

    mutable std::mutex mutex;
    CameraProfile profile;  // its firmware is the running version
    std::string model;
    std::string version;
    std::string pendingVersion;
    std::filesystem::path volume;
    std::function<void()> restart;
    Status status = Status::idle;
    Duration flashTime = kFlashTime;
    // Number of the latest flash started, by which finish tells a stale callback.
    int run = 0;
};

CameraFlasher::CameraFlasher(const CameraProfile& profile) : state_(std::make_shared<State>()) {
    state_->profile = profile;
    state_->model = profile.model;
    state_->version = profile.firmware;
}

CameraFlasher::~CameraFlasher() = default;

std::string CameraFlasher::image(const std::string& model, const std::string& version) {
    // Only the first line is examined when an image is checked; the 64 bytes after it are filler.
    return std::string(kMagic) + " " + model + " " + version + "\n" + std::string(64, '\x5a');
}

void CameraFlasher::answer(CommandSetResponder& commands) {
    std::weak_ptr<State> weak = state_;
    commands.on("QXR_FW_UPGRADE", [weak](const VendorCommand& command) {
        auto state = weak.lock();
        return state ? state->upgrade(command) : VendorAnswer{.outcome = Outcome::CheckCondition};
    });
    // The identity answers carry the running version.
    auto reading = [weak](std::string (*text)(const CameraProfile&)) {
        return [weak, text](const VendorCommand& command) {
            VendorAnswer reply;
            if (auto state = weak.lock(); state && command.kind != VendorCommand::Kind::Write) {
                std::lock_guard lock(state->mutex);
                const std::string answer = text(state->profile);
                reply.data.assign(answer.begin(), answer.end());
                reply.data.push_back(0);
            }
            return reply;
        };
    };
    // The reboot handler registered so far is fetched before this one is put in, so a reboot with
    // nothing to flash still reaches it. That handler has to be registered before answer is
    // called.
    commands.on("QXR_REBOOT", [weak, reboot = commands.handler("QXR_REBOOT")](const VendorCommand& command) {
        auto state = weak.lock();
        if (auto flashing = state ? state->flashOnReboot(command) : std::nullopt) return *flashing;
        return reboot ? reboot(command) : VendorAnswer{};
    });
    commands.on("QXR_FWVERSION", reading([](const CameraProfile& p) { return p.firmware; }));
    commands.on("QXR_INFORMATION", reading([](const CameraProfile& p) { return p.informationText(); }));
}

VendorAnswer CameraFlasher::State::upgrade(const VendorCommand& command) {
    if (command.kind != VendorCommand::Kind::Write) return {};
    std::lock_guard lock(mutex);
    return flash(imageOnVolume());
}

std::optional<VendorAnswer> CameraFlasher::State::flashOnReboot(const VendorCommand& command) {
    if (command.kind != VendorCommand::Kind::Write) return std::nullopt;
    std::lock_guard lock(mutex);
    const std::string found = imageOnVolume();
    // Here a missing image or the running version means an ordinary reboot, whereas upgrade
    // refuses a missing image and flashes the same version again.
    if (found.empty() || found == version) return std::nullopt;
    return flash(found);
}

// With the mutex held.
VendorAnswer CameraFlasher::State::flash(const std::string& found) {
    if (found.empty()) {
        status = Status::refused;
        return {.outcome = Outcome::CheckCondition};
    }
    status = Status::flashing;
    pendingVersion = found;
    // Each start takes a new number: if a second flash begins during the first, run is 2 and the
    // callback holding 1 does nothing.
    Clock::shared().scheduleAfter(flashTime, [weak = weak_from_this(), run = ++run] {
        if (auto state = weak.lock()) state->finish(run);
    });
    return {};
}

void CameraFlasher::State::finish(int finished) {
    // Copied under the lock and called after its release, since a callback that asks for version()
    // or status() would otherwise lock the same mutex twice.
    std::function<void()> restartNow;
    {
        std::lock_guard lock(mutex);
        if (finished != run || status != Status::flashing) return;
        version = pendingVersion;
        profile.firmware = version;
        // A stored information text could still describe the old firmware.
        profile.information.reset();
        status = Status::flashed;
        restartNow = restart;
    }
    if (restartNow) restartNow();
}

void CameraFlasher::setVolume(std::filesystem::path volume) {
    std::lock_guard lock(state_->mutex);
    state_->volume = std::move(volume);
}

void CameraFlasher::setRestart(std::function<void()> restart) {
    std::lock_guard lock(state_->mutex);
    state_->restart = std::move(restart);
}

void CameraFlasher::setFlashTime(Duration time) {
    std::lock_guard lock(state_->mutex);
    state_->flashTime = time;
}

void CameraFlasher::unplugged() {
    std::lock_guard lock(state_->mutex);
    // Leaving the flashing status is what cancels the update: finish finds another status and
    // keeps the old version.
    if (state_->status == Status::flashing) state_->status = Status::interrupted;
}

std::string CameraFlasher::version() const {
    std::lock_guard lock(state_->mutex);
    return state_->version;
}

CameraProfile CameraFlasher::profileUnder(const std::string& serial) const {
    std::lock_guard lock(state_->mutex);
    CameraProfile profile = state_->profile;
    // Changes a copy, so the running profile keeps its own serial; after a flash the copy carries
    // the new firmware.
    profile.uid = profile.serial = serial;
    profile.firmwareLengthDigit = false;
    profile.information.reset();
    profile.commandSet.reset();
    return profile;
}

CameraFlasher::Status CameraFlasher::status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}
