#pragma once

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/MainStoryboard.h"
#include "tests/fixtures/FakeAnalytics.h"
#include "tests/fixtures/ProfiledCamera.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/ScopedStoryboardScenes.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The settings dialogs over cameras of the simulated host, registered as the
// camera registration does after a gathering, the first one selected, and
// usage events going to a stand-in of the analytics service.
class SettingsDialogTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        AssetCatalog::registerAssets();
        mainScenes_ = std::make_unique<ScopedStoryboardScenes>("Main");
        MainStoryboard::registerScenes(mainScenes_->storyboard());
    }
    // The suites after this one in the program find the storyboard as it was.
    static void TearDownTestSuite() { mainScenes_.reset(); }
    void SetUp() override {
        QXRCommand::rebuildCommandCache();
        host.loadDriver();
    }
    void TearDown() override { forgetCameras(); }

    // The registries emptied and nothing selected; the cameras stay plugged in.
    static void forgetCameras() {
        MainLoop::runUntilIdle();
        trDevice().change([](std::vector<TrDeviceEntry>& entries) { entries.clear(); });
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
        PlugInDeviceCnt().change([](int& count) { count = 0; });
        selectedDeviceIndex = -1;
    }

    // A camera of the profile, plugged in, gathered and registered; the first is selected.
    ProfiledCamera& plugAndRegister(const std::string& profile) {
        cameras.push_back(std::make_unique<ProfiledCamera>(host, CameraProfile::named(profile)));
        ProfiledCamera& camera = *cameras.back();
        bool success = false;
        auto record = Device_Info_Setting_Gather(camera.service(), success);
        EXPECT_TRUE(success);
        const std::string serial = camera.firmware().profile().serial;
        trDevice().change([&](std::vector<TrDeviceEntry>& entries) {
            entries.push_back({serial, "", static_cast<int>(entries.size())});
        });
        SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[serial] = std::move(record); });
        PlugInDeviceCnt().change([](int& count) { ++count; });
        if (selectedDeviceIndex < 0) selectedDeviceIndex = 0;
        camera.firmware().clearExchanges();
        return camera;
    }
    static std::shared_ptr<DiskDriver_Parameter> recordOf(const ProfiledCamera& camera) {
        return parametersForKey(camera.firmware().profile().serial);
    }
    static CommandDictionary commandsOf(const ProfiledCamera& camera) {
        return *QXRCommand::commandDictionary(camera.firmware().setName());
    }
    // The commands the camera was written, in order.
    static std::vector<std::string> writes(const ProfiledCamera& camera) {
        std::vector<std::string> found;
        for (const auto& exchange : camera.firmware().exchanges())
            if (exchange.kind == VendorCommand::Kind::Write) found.push_back(exchange.command.value_or("?"));
        return found;
    }

    // The settings events sent since the last call, as `name "action" "label"`. A marker
    // event is sent and waited for first, so the ones sent before it are there.
    std::vector<std::string> settingsEvents() {
        Google4Analytics::sendEvent("Marker", {{"action", ""}});
        for (;;) {
            // Counted before the look, so a marker arriving in between ends the wait at once.
            const std::size_t arrived = analytics.cloud.requests().size();
            if (markers() != markersSeen_ || !analytics.cloud.waitForRequests(arrived + 1)) break;
        }
        markersSeen_ = markers();
        std::vector<std::string> found;
        for (const auto& request : analytics.cloud.requests("/mp/collect")) {
            const auto event = request.json()["events"][0];
            const std::string name = event["name"];
            if (name != "Settings" && name != "Settings_Failed") continue;
            found.push_back(name + " \"" + event["params"].value("action", "") + "\" \"" +
                            event["params"].value("label", "") + "\"");
        }
        found.erase(found.begin(), found.begin() + static_cast<long>(std::min(eventsSeen_, found.size())));
        eventsSeen_ += found.size();
        return found;
    }

    // Opens the scene as the settings page does: `prepare` gets the content
    // before the modal run, `whileOpen` runs on the main queue once `ready`
    // holds (checked every 10 ms of virtual time) and ends the dialog.
    template <class Content>
    void runDialog(const std::string& identifier, const std::function<void(Content&)>& prepare,
                   const std::function<bool(Content&)>& ready,
                   const std::function<void(Content&, NSWindow&)>& whileOpen) {
        const auto loaded =
            NSStoryboard::storyboardWithName("Main").instantiateController<NSWindowController>(identifier);
        ASSERT_TRUE(loaded && loaded->window());
        auto content = std::dynamic_pointer_cast<Content>(loaded->window()->contentViewController());
        ASSERT_NE(content, nullptr);
        if (prepare) prepare(*content);
        std::function<void()> poll;
        poll = [&] {
            NSWindow* window = NSApplication::shared().modalWindow();
            if (!window || (ready && !ready(*content)))
                return DispatchQueue::main().asyncAfter(std::chrono::milliseconds(10), poll);
            whileOpen(*content, *window);
        };
        DispatchQueue::main().async(poll);
        NSApplication::shared().runModalForWindow(*loaded->window());
        MainLoop::runUntilIdle();
    }

    SimulatedHost host;
    std::vector<std::unique_ptr<ProfiledCamera>> cameras;
    FakeAnalytics analytics{"SETTINGSTEST"};

private:
    std::size_t markers() const {
        std::size_t count = 0;
        for (const auto& request : analytics.cloud.requests("/mp/collect"))
            if (request.json()["events"][0]["name"] == "Marker") ++count;
        return count;
    }
    inline static std::unique_ptr<ScopedStoryboardScenes> mainScenes_;
    std::size_t markersSeen_ = 0;
    std::size_t eventsSeen_ = 0;
};
