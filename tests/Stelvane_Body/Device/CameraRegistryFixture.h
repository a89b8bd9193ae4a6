#pragma once

#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Simulator/CameraFirmware.h"
#include "Simulator/CameraReEnumerator.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Device/USBWatcher.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The watcher's delegate, noting the order in which it is told.
class RecordingHandler : public USBWatcherHandler {
public:
    void deviceAdded(io_object_t object) override {
        calls.push_back("deviceAdded");
        USBWatcherHandler::deviceAdded(object);
    }
    void deviceRemoved(io_object_t object) override {
        calls.push_back("deviceRemoved");
        USBWatcherHandler::deviceRemoved(object);
    }
    void driverMatched(io_object_t object) override {
        calls.push_back("driverMatched");
        USBWatcherHandler::driverMatched(object);
    }

    std::vector<std::string> calls;
};

// A simulated host with the camera driver loaded and the command sets built,
// cameras of the profiles a test plugs in, a USB watcher once the test starts
// one, and registries, model list and statusDidGet counted and emptied
// around each test.
class CameraRegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QXRCommand::rebuildCommandCache();
        host.loadDriver();
        NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                        [this](const Notification&) { ++statusPosts; });
    }

    void TearDown() override {
        watcher.reset();
        MainLoop::runUntilIdle();
        NotificationCenter::defaultCenter().removeObserver(this);
        deviceModelList().clear();
        trDevice().change([](std::vector<TrDeviceEntry>& entries) { entries.clear(); });
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
        PlugInDeviceCnt().change([](int& count) { count = 0; });
    }

    // A camera of the profile, plugged in with its volume ready; its USB
    // product name may be another than the profile's.
    std::shared_ptr<VirtualCamera> plug(const std::string& profile,
                                        const std::optional<std::string>& productName = std::nullopt) {
        auto firmware = std::make_shared<CameraFirmware>(CameraProfile::named(profile));
        VirtualCamera::Identity identity = firmware->profile().identity();
        if (productName) identity.productName = *productName;
        auto camera = std::make_shared<VirtualCamera>(identity);
        camera->setFirmware(firmware);
        firmwares.push_back(firmware);
        host.plug(camera);
        firmware->prepareVolume(host.volumeFolder(*camera));
        return camera;
    }

    void startWatcher() { watcher = std::make_unique<USBWatcher>(handler); }

    static std::string serialOf(const VirtualCamera& camera) { return camera.identity().serialNumber; }
    // The application's handle on a kernel object (one reference, the caller's).
    static io_object_t handleOf(const IOService& object, const char* className) {
        io_iterator_t iterator = 0;
        IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching(className), &iterator);
        io_object_t found = 0;
        while (io_object_t candidate = IOIteratorNext(iterator)) {
            std::uint64_t id = 0;
            IORegistryEntryGetRegistryEntryID(candidate, &id);
            if (!found && id == object.getRegistryEntryID()) found = candidate;
            else IOObjectRelease(candidate);
        }
        IOObjectRelease(iterator);
        return found;
    }
    io_object_t usbDeviceHandle(const VirtualCamera& camera) const {
        return handleOf(*host.usbDevice(camera), "IOUSBDevice");
    }
    static bool isRegistered(const std::string& key) { return parametersForKey(key) != nullptr; }
    static std::shared_ptr<QXRModel> model(const std::string& serial) {
        for (const auto& model : deviceModelList())
            if (model->SN == serial) return model;
        return nullptr;
    }
    bool runUntilRegistered(const std::string& key) {
        return MainLoop::runUntil([&] { return isRegistered(key); }, std::chrono::minutes(2));
    }
    // Leaves the window in which a removal right after a registration is ignored.
    static void waitPastQuickRemoval() { MainLoop::runFor(std::chrono::seconds(4)); }

    SimulatedHost host;
    std::vector<std::shared_ptr<CameraFirmware>> firmwares;
    CameraReEnumerator reEnumerator{host};
    std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
    std::unique_ptr<USBWatcher> watcher;
    LogCapture console{LogChannel::Console};
    int statusPosts = 0;
};
