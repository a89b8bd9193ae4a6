#include "fuzz/support/FuzzedHost.h"

#include "Simulator/CameraProfile.h"
#include "CameraProtocol/QXRCommand.h"

#include <cstdlib>

FuzzedHost& FuzzedHost::shared() {
    static FuzzedHost host;
    return host;
}

FuzzedHost::FuzzedHost() {
    QXRCommand::rebuildCommandCache();
    host_.loadDriver();
}

ProfiledCamera& FuzzedHost::camera(const std::string& profile) {
    auto& camera = cameras_[profile];
    if (!camera) camera = std::make_unique<ProfiledCamera>(host_, CameraProfile::named(profile));
    // Without its driver service no command reaches the camera, and a fuzzer would find nothing.
    if (!camera->service()) std::abort();
    camera->camera().script().clear();
    return *camera;
}
