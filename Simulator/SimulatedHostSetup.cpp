/*
 * Brings up the simulated Mac that the options describe and puts this process inside it, through
 * the system paths, the user name and the environment. The constructor builds the host, then the
 * driver bundle, then the cameras, each on what came before, and applies the options to them. The
 * destructor takes back the system paths, the user name and the cloud's variables. The summary
 * reads the present state, not the options, so later changes show in it.
 */
#include "Simulator/SimulatedHostSetup.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SystemPaths.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// What the application sends the simulated cloud; it is no secret.
constexpr const char* kCloudToken = "simulated-cloud-token";

}  // namespace

SimulatedHostSetup::SimulatedHostSetup(const SimulatedHostOptions& options)
    : host_(options.root ? std::make_unique<SimulatedHost>(*options.root) : std::make_unique<SimulatedHost>()),
      bundle_(std::make_unique<SimulatedDriverBundle>(*host_)),
      cameras_(std::make_unique<PluggedCameras>(*host_, bundle_->control())) {
    host_->toolState().exportToChildren();
    host_->toolState().setAdministratorPassword(options.administratorPassword);
    SystemPaths::setRoot(host_->root());
    // The person at the simulated Mac is its administrator.
    ProcessInfo::processInfo().setUserName(SimulatedHostOptions::kAdministrator);
    if (options.driver != SimulatedHostOptions::Driver::notInstalled) bundle_->install();
    else bundle_->uninstall();  // a kept root may still hold it
    // With notLoaded the bundle is installed and the loading is left to the application.
    if (options.driver == SimulatedHostOptions::Driver::loaded) host_->loadDriver();
    for (const auto& mediaType : options.refusedCapture) host_->captureHardware().setAccessGranted(mediaType, false);
    for (const auto& camera : options.cameras) cameras_->plug(camera);
    if (options.cloud) startCloud(options);
    // Comes last, so the Mac joins the running ones with its cameras and cloud already up; as the
    // last member declared, it is also destroyed first.
    running_.emplace(host_->root());
}

SimulatedHostSetup::~SimulatedHostSetup() {
    // This body runs before the members go, so the variables are dropped while the cloud still
    // exists. Without a cloud they were not set here and are left alone.
    if (cloud_) {
        ::unsetenv(SimulatedCloud::kEndpointVariable);
        ::unsetenv(SimulatedCloud::kTokenVariable);
    }
    ProcessInfo::processInfo().setUserName(std::nullopt);
    SystemPaths::setRoot(std::nullopt);
}

void SimulatedHostSetup::startCloud(const SimulatedHostOptions& options) {
    // The cloud is made first because its endpoint goes into the environment; both sides get the
    // same token.
    cloud_ = std::make_unique<SimulatedCloud>(kCloudToken, options.cloudFirmware);
    ::setenv(SimulatedCloud::kEndpointVariable, cloud_->endpoint().c_str(), 1);
    ::setenv(SimulatedCloud::kTokenVariable, kCloudToken, 1);
}

bool SimulatedHostSetup::isAdministrator(const std::string& name, const std::string& password) const {
    return name == SimulatedHostOptions::kAdministrator && host_->toolState().isAdministratorPassword(password);
}

std::string SimulatedHostSetup::summary() const {
    std::string text = "Simulated Mac at " + host_->root().string() + ": the camera driver is ";
    // The bundle is asked first, so a driver whose bundle is gone reads as not installed even
    // while it is loaded.
    text += !bundle_->isInstalled() ? "not installed" : host_->isDriverLoaded() ? "loaded" : "installed, not loaded";
    text += "; cameras:";
    const auto cameras = this->cameras();
    for (const auto& camera : cameras) {
        const CameraProfile& profile = camera->profile();
        text += " " + profile.model + " " + profile.firmware + " (serial " + profile.serial;
        for (auto [state, name] : {std::pair{profile.locked, "locked"}, {profile.encrypted, "encrypted"},
                                   {profile.cardError, "card error"}}) {
            if (state) text += std::string(", ") + name;
        }
        text += ")";
    }
    if (cameras.empty()) text += " none";
    if (cloud_) {
        text += "; cloud at " + cloud_->endpoint();
        for (const auto& [model, version] : cloud_->newestVersions()) text += ", " + model + " " + version;
    }
    // Collected apart so that the heading appears only when some medium is refused.
    std::string refused;
    for (const auto& medium : SimulatedHostOptions::kCaptureMedia) {
        if (!host_->captureHardware().isAccessGranted(medium.mediaType))
            refused += std::string(refused.empty() ? "" : ", ") + medium.name;
    }
    if (!refused.empty()) text += "; capture refused: " + refused;
    return text;
}
