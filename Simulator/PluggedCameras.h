#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/CameraFirmware.h"
#include "Simulator/CameraReEnumerator.h"
#include "Simulator/HostControlServer.h"
#include "Simulator/SimulatedHost.h"
#include "Simulator/SimulatedHostOptions.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The cameras a person has plugged into the simulated Mac, by unique id: the
// ones the command line plugs in at start and the ones the `camera` tool
// plugs in, pulls out and silences while the application runs. Each comes
// back whenever it leaves the bus by itself, after flashing a firmware and,
// switched into webcam mode, as a webcam until it is recovered. The tool's
// requests, on the host's control socket:
//
//   camera plug PROFILE[+STATE...]   answers the new camera's unique id
//   camera unplug UID                its volume unmounts as the camera leaves
//   camera mute UID | unmute UID     it answers no command, or again
//   camera list                      "UID PROFILE STATES" a line, the states
//                                    joined by "+" ("-" for none)
//
// Bad input (an unknown profile, state or unique id) answers kBadInput with
// a line saying what is wrong.
class PluggedCameras {
public:
    // How long a camera is off the bus when it switches modes.
    static constexpr Duration kModeSwitchTime = std::chrono::seconds(2);
    static constexpr int kBadInput = 64;

    PluggedCameras(SimulatedHost& host, HostControlServer& control);
    PluggedCameras(const PluggedCameras&) = delete;
    PluggedCameras& operator=(const PluggedCameras&) = delete;

    // The new camera's unique id. Throws std::runtime_error for a profile
    // that cannot be used or a unique id that is plugged in already.
    std::string plug(const SimulatedHostOptions::Camera& camera);
    // Each false for a unique id that is not plugged in.
    bool unplug(const std::string& uid);
    bool setMuted(const std::string& uid, bool muted);
    std::string listing() const;

    std::vector<std::shared_ptr<CameraFirmware>> firmwares() const;
    // The plugged camera of the unique id, or null.
    std::shared_ptr<VirtualCamera> camera(const std::string& uid) const;
    CameraReEnumerator& reEnumerator() { return *reEnumerator_; }
    // The person's action on each camera in webcam mode that brings it back as a disk.
    void recoverFromWebcamMode();

private:
    struct Plugged {
        std::string uid;
        SimulatedHostOptions::Camera states;  // with the profile's own
        std::shared_ptr<CameraFirmware> firmware;
        std::shared_ptr<VirtualCamera> camera;
    };

    static Plugged make(const SimulatedHostOptions::Camera& camera);
    void connect(const Plugged& plugged);
    HostControlServer::Answer answer(const std::string& request);

    SimulatedHost& host_;
    std::shared_ptr<CameraReEnumerator> reEnumerator_;  // shared with the cameras' ways back
    mutable std::mutex mutex_;
    std::vector<Plugged> plugged_;
    HostControlServer::Route route_;  // last: no request comes in once the rest goes
};
