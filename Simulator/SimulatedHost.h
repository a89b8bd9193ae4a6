#pragma once

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Kernel/IOService.h"
#include "Platform/Kernel/IOUSBDevice.h"
#include "Simulator/SimulatedCaptureHardware.h"
#include "Simulator/SimulatedToolState.h"
#include "Simulator/VirtualCamera.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The machine under the platform: a root folder for its files and volumes
// (by default a fresh temporary one), the kernel with or without the camera
// driver loaded, and a USB bus into which virtual cameras are plugged.
//
// Plugging a camera publishes its USB device, interface and SCSI peripheral
// in the kernel registry, on the calling thread; once the driver has started
// on it, the camera's volume is mounted on its disk. A camera that leaves the
// bus by itself does so on the bus's own queue.
class SimulatedHost {
public:
    SimulatedHost();
    explicit SimulatedHost(std::filesystem::path root);
    ~SimulatedHost();
    SimulatedHost(const SimulatedHost&) = delete;
    SimulatedHost& operator=(const SimulatedHost&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Where the host of a root folder shares its state with the tools.
    static std::filesystem::path toolStateFolder(const std::filesystem::path& root) { return root / ".host-state"; }
    const SimulatedToolState& toolState() const { return toolState_; }
    // The cameras and microphones the capture classes see, and their permissions.
    SimulatedCaptureHardware& captureHardware() { return captureHardware_; }

    void loadDriver();
    bool isDriverLoaded() const;

    void plug(const std::shared_ptr<VirtualCamera>& camera);
    void unplug(const VirtualCamera& camera);
    bool isPlugged(const VirtualCamera& camera) const;
    std::vector<VirtualCamera::Identity> pluggedIdentities() const;
    // The camera's USB device while it is plugged in.
    OSSharedPtr<IOUSBDevice> usbDevice(const VirtualCamera& camera) const;
    // The folder that holds the camera's volume.
    std::filesystem::path volumeFolder(const VirtualCamera& camera) const;
    // Returns once everything the bus was asked to do (a camera leaving) is done.
    void settle() const;

private:
    struct Plugged {
        std::shared_ptr<VirtualCamera> camera;
        OSSharedPtr<IOUSBDevice> device;
    };

    void start();
    void onServiceEvent(IOService::Event event, IOService& service);
    std::optional<Plugged> takePlugged(const VirtualCamera& camera);
    const VirtualCamera* cameraAbove(IOService& service) const;

    std::filesystem::path root_;
    bool temporaryRoot_ = false;
    SimulatedToolState toolState_;
    SimulatedCaptureHardware captureHardware_;
    DispatchQueue bus_{"com.velmora.simulator.usb-bus"};
    IOService::ObserverId observer_ = 0;
    mutable std::mutex mutex_;
    std::vector<Plugged> plugged_;
    std::uint32_t nextLocation_ = 0x14100000;
};
