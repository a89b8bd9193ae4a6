#pragma once

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LogCapture.h"
#include "Simulator/CameraSecurity.h"
#include "Stelvane_Body/Device/USBEventManager.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "tests/Stelvane_Body/Device/CameraRegistryFixture.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The application's USB watcher (telling USBWatcherHandler::shared, whose
// service the re-enumeration waits watch) over a simulated host, a camera of
// one profile that (unless told otherwise) comes back
// CameraSecurity::kReEnumerationTime after it leaves the bus, registered and selected, and the maintenance globals
// emptied around each test.
class MaintenanceFixture : public CameraRegistryFixture {
protected:
    static void SetUpTestSuite() {
        qtApplication();
        AssetCatalog::registerAssets();
    }

    void SetUp() override {
        CameraRegistryFixture::SetUp();
        resetShared();
    }
    void TearDown() override {
        CameraRegistryFixture::TearDown();
        resetShared();
        for (MaintenanceDialogKind kind : MaintenanceDialog::kAll) {
            MaintenanceDialog::window(kind).reset();
            MaintenanceDialog::state(kind) = kDialogReady;
        }
        currentUID().set("");
        currentCmdDic().set({});
        selectedDeviceIndex = -1;
    }

    // Plugs the camera in, starts the watcher and waits for its registration;
    // unless it `comesBack` no more, the camera returns after it leaves the bus.
    std::shared_ptr<VirtualCamera> plugRegistered(const std::string& profile, bool comesBack = true) {
        auto camera = plug(profile);
        if (comesBack) reEnumerator.rebootOnLeaving(camera, CameraSecurity::kReEnumerationTime);
        watcher = std::make_unique<USBWatcher>(USBWatcherHandler::shared());
        EXPECT_TRUE(runUntilRegistered(serialOf(*camera)));
        waitPastQuickRemoval();
        selectedDeviceIndex = 0;
        return camera;
    }
    CameraFirmware& firmware() const { return *firmwares.back(); }
    CommandDictionary commandsOf(const CameraFirmware& camera) const {
        return QXRCommand::commandDictionary(camera.setName()).value_or(CommandDictionary{});
    }
    // The camera's writes of one command, each payload as sent.
    static std::vector<std::vector<std::uint8_t>> writesOf(const VirtualCamera& camera, std::uint8_t code) {
        std::vector<std::vector<std::uint8_t>> found;
        for (const VendorCommand& command : camera.vendorCommands())
            if (command.kind == VendorCommand::Kind::Write && command.code == code) found.push_back(command.data);
        return found;
    }
    // Readies the camera for one case of a table (what it received forgotten, the
    // `rejected` command refused) and gives the set without the `dropped` command.
    static CommandDictionary arrangeCase(VirtualCamera& camera, const CommandDictionary& commands,
                                         const char* rejected, const char* dropped) {
        camera.clearReceived();
        if (rejected) camera.script().reject(commands.at(rejected));
        CommandDictionary set = commands;
        if (dropped) set.erase(dropped);
        return set;
    }
    // The registered camera's wrong passwords in a row.
    static int passwordErrorCntOf(const VirtualCamera& camera) {
        return readFields(*parametersForKey(serialOf(camera)), [](const DiskDriver_Parameter& r) { return r.passwordErrorCnt; });
    }
    // Runs `step` on the main queue once the innermost modal run serves it.
    static void whenModal(std::function<void()> step) { DispatchQueue::main().async(std::move(step)); }
    static NSWindow* modalWindow() { return NSApplication::shared().modalWindow(); }
    // From within a dialog's run: runs another window modally on top of it
    // (as the update offer comes up over a dialog) until `until` holds, then
    // answers it. Gives whether its run was still going then.
    static bool runOfferOnTopUntil(std::function<bool()> until) {
        auto offer = std::make_shared<NSWindow>();
        offer->setContentView(new QWidget);
        auto answered = std::make_shared<bool>(false);
        auto answer = std::make_shared<std::function<void()>>();
        *answer = [until = std::move(until), answered, window = offer.get(), again = std::weak_ptr(answer)] {
            const auto next = again.lock();
            if (!next) return;  // the offer's run was ended by someone else
            if (!until()) return DispatchQueue::main().asyncAfter(std::chrono::seconds(1), *next);
            *answered = true;
            NSApplication::shared().abortModalForWindow(*window);
        };
        DispatchQueue::main().async(*answer);
        NSApplication::shared().runModalForWindow(*offer);
        offer->close();
        // Ended by another: the run left going below is ended a minute on, so
        // that the fault fails the test instead of hanging it.
        if (!*answered) DispatchQueue::main().asyncAfter(std::chrono::minutes(1), [] { NSApplication::shared().abortModal(); });
        return *answered;
    }
    // A capture of every log channel, for tests that no secret reaches any.
    static std::vector<std::unique_ptr<LogCapture>> everyLogSink() {
        std::vector<std::unique_ptr<LogCapture>> all;
        for (LogChannel channel : {LogChannel::Console, LogChannel::System, LogChannel::Kernel, LogChannel::Breadcrumb})
            all.push_back(std::make_unique<LogCapture>(channel));
        return all;
    }

private:
    static void resetShared() {
        auto& shared = *USBWatcherHandler::shared();
        shared.deviceCnt = -1;
        shared.webcamCnt = 0;
        shared.deviceIsKV7489Dic.clear();
        std::lock_guard guard(shared.lock);
        shared.service.reset();
    }
};
