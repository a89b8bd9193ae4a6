#pragma once

#include "Simulator/CameraFirmware.h"
#include "Simulator/CameraReEnumerator.h"
#include "Simulator/PluggedCameras.h"
#include "Simulator/RunningSimulatedMac.h"
#include "Simulator/SimulatedCloud.h"
#include "Simulator/SimulatedDriverBundle.h"
#include "Simulator/SimulatedHost.h"
#include "Simulator/SimulatedHostOptions.h"

#include <memory>
#include <string>
#include <vector>

// The simulated Mac that the options describe, for the application's
// process: its root folder under the system paths, the stand-in tools first
// on the children's PATH, its administrator as the user, the driver's bundle,
// the capture its user refused and the cameras plugged in at start (and
// later by the `camera` tool, which finds the Mac among the running ones);
// with the options' cloud, the application's settings lead to it.
// The system paths, the user and those settings come back to the machine's
// own when it goes.
class SimulatedHostSetup {
public:
    // Call before other threads run: it sets the environment. Throws
    // std::runtime_error for a camera profile that cannot be used.
    explicit SimulatedHostSetup(const SimulatedHostOptions& options);
    ~SimulatedHostSetup();
    SimulatedHostSetup(const SimulatedHostSetup&) = delete;
    SimulatedHostSetup& operator=(const SimulatedHostSetup&) = delete;

    SimulatedHost& host() { return *host_; }
    SimulatedDriverBundle& driverBundle() { return *bundle_; }
    // Absent unless the options ask for it.
    const SimulatedCloud* cloud() const { return cloud_.get(); }
    // The firmwares of the cameras plugged in now.
    std::vector<std::shared_ptr<CameraFirmware>> cameras() const { return cameras_->firmwares(); }
    PluggedCameras& pluggedCameras() { return *cameras_; }
    CameraReEnumerator& reEnumerator() { return cameras_->reEnumerator(); }
    // The person's action on each camera in webcam mode that brings it back as a disk.
    void recoverFromWebcamMode() { cameras_->recoverFromWebcamMode(); }

    // Whether these are the name and password of the host's administrator, as
    // its `sudo` checks the password too.
    bool isAdministrator(const std::string& name, const std::string& password) const;
    // What the person runs on, in one line.
    std::string summary() const;

private:
    void startCloud(const SimulatedHostOptions& options);

    std::unique_ptr<SimulatedHost> host_;
    std::unique_ptr<SimulatedDriverBundle> bundle_;
    std::unique_ptr<PluggedCameras> cameras_;  // goes before the host and its control socket
    std::unique_ptr<SimulatedCloud> cloud_;
    std::optional<RunningSimulatedMac> running_;
};
