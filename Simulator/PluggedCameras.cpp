/*
 * Keeps the list of plugged cameras and acts on it for direct callers and for requests from the
 * control socket. plug builds an entry with make, lists it, and lets connect put the camera on the
 * bus and tie its firmware to the re-enumerator; unplug takes it off the list first and then off
 * the bus. Requests arrive on another thread through the route's handler, so mutex_ guards the
 * list. It is released before any call to the host or the re-enumerator, which work on copied
 * shared pointers instead.
 */
#include "Simulator/PluggedCameras.h"

#include "Simulator/CameraSecurity.h"

#include <algorithm>
#include <stdexcept>

namespace {

using Answer = HostControlServer::Answer;

Answer badInput(const std::string& problem) { return {PluggedCameras::kBadInput, problem + "\n"}; }

Answer notPlugged(const std::string& uid) { return badInput("no camera with unique id \"" + uid + "\" is plugged in"); }

constexpr const char* kUsage =
    "requests: plug PROFILE[+STATE...], unplug UID, mute UID, unmute UID, list";

}  // namespace

// The route is made last because a request may arrive as soon as it exists, and its handler needs
// the other members ready.
PluggedCameras::PluggedCameras(SimulatedHost& host, HostControlServer& control)
    : host_(host),
      reEnumerator_(std::make_shared<CameraReEnumerator>(host)),
      route_(control.route("camera", [this](const std::string& request) { return answer(request); })) {}

PluggedCameras::Plugged PluggedCameras::make(const SimulatedHostOptions::Camera& camera) {
    CameraProfile profile = CameraProfile::named(camera.profile);
    // A state is on if either the profile or the request has it, so a request can add a state but
    // not take away one of the profile's. The check for problems below sees the combined result.
    profile.locked = profile.locked || camera.locked;
    profile.encrypted = profile.encrypted || camera.encrypted;
    profile.cardError = profile.cardError || camera.cardError;
    if (const auto problems = profile.problems(); !problems.empty()) {
        throw std::runtime_error("camera profile " + camera.profile + ": " + problems.front());
    }
    SimulatedHostOptions::Camera states = camera;
    states.locked = profile.locked;
    states.encrypted = profile.encrypted;
    states.cardError = profile.cardError;
    // Copied out now, because the profile is moved into the firmware on the next line.
    std::string uid = profile.uid;
    auto firmware = std::make_shared<CameraFirmware>(std::move(profile));
    if (camera.charger) firmware->battery().attachCharger(true);
    auto virtualCamera = firmware->makeCamera();
    return {std::move(uid), std::move(states), std::move(firmware), std::move(virtualCamera)};
}

std::string PluggedCameras::plug(const SimulatedHostOptions::Camera& camera) {
    // Built before the lock is taken; a profile that cannot be used throws here, with nothing
    // listed yet.
    Plugged plugged = make(camera);
    {
        // Taken before the camera is on the bus, so that no second one gets the id meanwhile.
        std::lock_guard lock(mutex_);
        if (std::ranges::any_of(plugged_, [&](const Plugged& other) { return other.uid == plugged.uid; }))
            throw std::runtime_error("a camera with unique id " + plugged.uid + " is plugged in already");
        // The list gets a copy that shares the same firmware and camera, so connect can use the
        // local one without the lock.
        plugged_.push_back(plugged);
    }
    connect(plugged);
    return plugged.uid;
}

void PluggedCameras::connect(const Plugged& plugged) {
    const auto& firmware = plugged.firmware;
    const auto& camera = plugged.camera;
    // The firmware keeps this callback, so it holds the re-enumerator and the camera weakly: it
    // prolongs neither's life and does nothing once either is gone.
    firmware->webcamSwitch().setSwitch([bus = std::weak_ptr(reEnumerator_), weak = std::weak_ptr(camera)] {
        auto reEnumerator = bus.lock();
        if (auto switching = weak.lock(); reEnumerator && switching)
            reEnumerator->switchToWebcam(switching, kModeSwitchTime);
    });
    host_.plug(camera);
    firmware->prepareVolume(host_.volumeFolder(*camera));
    reEnumerator_->rebootWheneverLeaving(camera, CameraSecurity::kReEnumerationTime);
    // A finished flash restarts the camera through the same weak pointers, off the bus for as long
    // as when it leaves by itself.
    firmware->flasher().setRestart([bus = std::weak_ptr(reEnumerator_), weak = std::weak_ptr(camera)] {
        auto reEnumerator = bus.lock();
        if (auto flashed = weak.lock(); reEnumerator && flashed)
            reEnumerator->reboot(flashed, CameraSecurity::kReEnumerationTime);
    });
}

bool PluggedCameras::unplug(const std::string& uid) {
    std::shared_ptr<VirtualCamera> camera;
    {
        std::lock_guard lock(mutex_);
        auto found = std::ranges::find(plugged_, uid, &Plugged::uid);
        if (found == plugged_.end()) return false;
        // The copy keeps the camera alive for pullOut after its entry is gone. With the entry
        // erased under the lock, a second unplug of the same id that comes meanwhile returns
        // false.
        camera = found->camera;
        plugged_.erase(found);
    }
    reEnumerator_->pullOut(camera);
    host_.settle();
    return true;
}

std::shared_ptr<VirtualCamera> PluggedCameras::camera(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find(plugged_, uid, &Plugged::uid);
    // The caller shares ownership, so the camera stays valid even if it is unplugged right
    // afterwards.
    return found == plugged_.end() ? nullptr : found->camera;
}

bool PluggedCameras::setMuted(const std::string& uid, bool muted) {
    const auto plugged = camera(uid);
    // Runs without the lock, so a camera unplugged since the lookup is still muted and the result
    // is true.
    if (plugged) plugged->setMuted(muted);
    return plugged != nullptr;
}

std::string PluggedCameras::listing() const {
    std::lock_guard lock(mutex_);
    std::string lines;
    for (const auto& plugged : plugged_) {
        auto states = plugged.states.states();
        // Muting can change while the camera is plugged in, so it is read from the camera now; the
        // other states were settled when the entry was made.
        if (plugged.camera->isMuted()) states.emplace_back("muted");
        std::string joined;
        for (const auto& state : states) joined += (joined.empty() ? "" : "+") + state;
        lines += plugged.uid + " " + plugged.states.profile + " " + (joined.empty() ? "-" : joined) + "\n";
    }
    return lines;
}

std::vector<std::shared_ptr<CameraFirmware>> PluggedCameras::firmwares() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<CameraFirmware>> all;
    for (const auto& plugged : plugged_) all.push_back(plugged.firmware);
    return all;
}

void PluggedCameras::recoverFromWebcamMode() {
    // The cameras are copied first so that the lock is not held while they switch. One plugged in
    // after the copy is not looked at.
    std::vector<std::shared_ptr<VirtualCamera>> cameras;
    {
        std::lock_guard lock(mutex_);
        for (const auto& plugged : plugged_) cameras.push_back(plugged.camera);
    }
    for (const auto& camera : cameras)
        if (reEnumerator_->isInWebcamMode(*camera)) reEnumerator_->switchToMassStorage(camera, kModeSwitchTime);
}

// "camera VERB" or "camera VERB ARGUMENT", the argument the rest of the line.
Answer PluggedCameras::answer(const std::string& request) {
    // Seven characters are "camera" and its space: "camera plug X" leaves "plug X", and a bare
    // "camera" leaves nothing and gets the usage line.
    const std::string words = request.size() > 7 ? request.substr(7) : "";
    const auto space = words.find(' ');
    const std::string verb = words.substr(0, space);
    // list is the one verb without an argument, so it is matched before the check that demands a
    // space; "list x" gets the usage line.
    if (verb == "list" && space == std::string::npos) return {0, listing()};
    if (space == std::string::npos) return badInput(kUsage);
    const std::string argument = words.substr(space + 1);
    if (verb == "plug") {
        // Caught here so that a bad argument or an id already in use answers kBadInput; left to
        // the route, the exception would give status 1.
        try {
            return {0, plug(SimulatedHostOptions::Camera::parse(argument)) + "\n"};
        } catch (const std::exception& error) {
            return badInput(error.what());
        }
    }
    if (verb == "unplug") return unplug(argument) ? Answer{} : notPlugged(argument);
    if (verb == "mute" || verb == "unmute") return setMuted(argument, verb == "mute") ? Answer{} : notPlugged(argument);
    return badInput(kUsage);
}
