#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/SimulatedHost.h"
#include "Simulator/VirtualCamera.h"

#include <memory>

// Takes plugged-in cameras off the bus and puts them back later on the
// clock, as a camera does when it reboots or switches between mass-storage
// and webcam mode. In webcam mode a camera is on the bus as a USB device with
// its own serial and name and the webcam product id, which the camera driver
// does not take: it has no driver service and no disk. Cameras come back on
// the re-enumerator's own queue. Destroy it before the host: returns not made
// by then are dropped.
class CameraReEnumerator {
public:
    static constexpr std::uint32_t kWebcamProductID = 0x8612;

    explicit CameraReEnumerator(SimulatedHost& host);
    ~CameraReEnumerator();
    CameraReEnumerator(const CameraReEnumerator&) = delete;
    CameraReEnumerator& operator=(const CameraReEnumerator&) = delete;

    // Leaves the bus now and comes back after `away`.
    void reboot(const std::shared_ptr<VirtualCamera>& camera, Duration away);
    // The next time the camera leaves the bus by itself (on a command it is
    // scripted to leave on), it comes back after `away`.
    void rebootOnLeaving(const std::shared_ptr<VirtualCamera>& camera, Duration away);
    // Every time it leaves by itself, as a real camera after each reboot, it
    // comes back after `away` (until it is plugged in anew by hand).
    void rebootWheneverLeaving(const std::shared_ptr<VirtualCamera>& camera, Duration away);
    // Leaves as a disk now and comes back after `away` in webcam mode.
    void switchToWebcam(const std::shared_ptr<VirtualCamera>& camera, Duration away);
    // Leaves webcam mode now and comes back after `away` as a disk.
    void switchToMassStorage(const std::shared_ptr<VirtualCamera>& camera, Duration away);
    bool isInWebcamMode(const VirtualCamera& camera) const;
    // Pulled out by hand: off the bus for good, in whatever form it is on it
    // (a disk, a webcam), and a return under way is dropped.
    void pullOut(const std::shared_ptr<VirtualCamera>& camera);

    // Returns once every return asked for so far has been made.
    void settle();

private:
    struct State;
    std::shared_ptr<State> state_;
};
