#include "Simulator/SimulatedHostSetup.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SystemPaths.h"

#include <stdexcept>

SimulatedHostSetup::SimulatedHostSetup(const SimulatedHostOptions& options)
    : host_(options.root ? std::make_unique<SimulatedHost>(*options.root) : std::make_unique<SimulatedHost>()),
      bundle_(std::make_unique<SimulatedDriverBundle>(*host_)) {
    host_->toolState().exportToChildren();
    host_->toolState().setAdministratorPassword(options.administratorPassword);
    SystemPaths::setRoot(host_->root());
    // The person at the simulated Mac is its administrator.
    ProcessInfo::processInfo().setUserName(SimulatedHostOptions::kAdministrator);
    if (options.driver != SimulatedHostOptions::Driver::notInstalled) bundle_->install();
    else bundle_->uninstall();  // a kept root may still hold it
    if (options.driver == SimulatedHostOptions::Driver::loaded) host_->loadDriver();
    for (const auto& camera : options.cameras) plug(camera);
}

SimulatedHostSetup::~SimulatedHostSetup() {
    ProcessInfo::processInfo().setUserName(std::nullopt);
    SystemPaths::setRoot(std::nullopt);
}

void SimulatedHostSetup::plug(const SimulatedHostOptions::Camera& camera) {
    CameraProfile profile = CameraProfile::named(camera.profile);
    profile.locked = profile.locked || camera.locked;
    profile.encrypted = profile.encrypted || camera.encrypted;
    profile.cardError = profile.cardError || camera.cardError;
    if (const auto problems = profile.problems(); !problems.empty()) {
        throw std::runtime_error("camera profile " + camera.profile + ": " + problems.front());
    }
    auto firmware = std::make_shared<CameraFirmware>(std::move(profile));
    if (camera.charger) firmware->battery().attachCharger(true);
    auto virtualCamera = firmware->makeCamera();
    host_->plug(virtualCamera);
    firmware->prepareVolume(host_->volumeFolder(*virtualCamera));
    cameras_.push_back(std::move(firmware));
}

bool SimulatedHostSetup::isAdministrator(const std::string& name, const std::string& password) const {
    return name == SimulatedHostOptions::kAdministrator && host_->toolState().isAdministratorPassword(password);
}

std::string SimulatedHostSetup::summary() const {
    std::string text = "Simulated Mac at " + host_->root().string() + ": the camera driver is ";
    text += !bundle_->isInstalled() ? "not installed" : host_->isDriverLoaded() ? "loaded" : "installed, not loaded";
    text += "; cameras:";
    for (const auto& camera : cameras_) {
        const CameraProfile& profile = camera->profile();
        text += " " + profile.model + " " + profile.firmware + " (serial " + profile.serial;
        for (auto [state, name] : {std::pair{profile.locked, "locked"}, {profile.encrypted, "encrypted"},
                                   {profile.cardError, "card error"}}) {
            if (state) text += std::string(", ") + name;
        }
        text += ")";
    }
    if (cameras_.empty()) text += " none";
    return text;
}
