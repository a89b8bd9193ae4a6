#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/Foundation/Process.h"
#include "Simulator/CameraSettingsStore.h"
#include "Simulator/PluggedCameras.h"
#include "CameraProtocol/EnumSettings.h"
#include "Stelvane_Body/Shell/WarningPageViewController.h"
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"
#include "tests/journeys/JourneyTest.h"

#include <QLabel>

#include <optional>

namespace {

using namespace std::chrono_literals;

constexpr const char* kKV7488 = "KV7488B1000123";
constexpr const char* kKV7454 = "KV7454S0005401";
constexpr std::uint8_t kResolutionCode = 0;  // in the KV7488's set
constexpr Duration kTaskTimeOut = 30s;       // the driver's, for a camera that does not answer

// Cameras plugged in, pulled out and silenced with the `camera` tool, a
// process of its own beside the application, as a person does it.
class CameraToolJourney : public JourneyTest {
protected:
    CameraToolJourney() { mac.host.loadDriver(); }
    ~CameraToolJourney() override {
        for (const auto& firmware : pluggedCameras.firmwares()) pluggedCameras.unplug(firmware->profile().uid);
    }

    // The tool's run; the application's main loop goes on meanwhile.
    Process::Outcome camera(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"--root", mac.host.root().string()});
        auto outcome = std::make_shared<std::optional<Process::Outcome>>();
        DispatchQueue::global().async([arguments, outcome] {
            auto ran = Process::run({"camera", arguments});
            DispatchQueue::main().async([outcome, ran] { *outcome = ran; });
        });
        EXPECT_TRUE(waitFor([outcome] { return outcome->has_value(); })) << "the tool ends";
        return outcome->value_or(Process::Outcome{});
    }
    void plugWithTheTool(const std::string& profile, const std::string& uid) const {
        const auto plugged = camera({"plug", profile});
        EXPECT_EQ(plugged.status, 0) << plugged.errorOutput;
        EXPECT_EQ(plugged.output, uid + "\n");
    }
    void pullOutWithTheTool(const std::string& uid) const {
        const auto pulled = camera({"unplug", uid});
        EXPECT_EQ(pulled.status, 0) << pulled.errorOutput;
    }
    // The tool run later on the clock, as a person types it while the application is busy.
    void inTheTerminalAfter(Duration delay, std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"--root", mac.host.root().string()});
        DispatchQueue::global().asyncAfter(delay, [arguments] { Process::run({"camera", arguments}); });
    }
    // Plugged in with the tool, the camera shown on the tools page; its firmware.
    std::shared_ptr<CameraFirmware> plugAndChooseTheTools(const std::string& profile, const std::string& uid) const {
        plugWithTheTool(profile, uid);
        EXPECT_TRUE(waitForTheCamera());
        choose(Page::tools);
        return pluggedCameras.firmwares().front();
    }
    // Once the dialog asks, the camera pulled out with the tool; then `then`
    // on the dialog, still asking.
    template <class Dialog>
    void pullOutWhenAsked(const std::string& uid, const std::string& step, std::function<void(Dialog&)> then) const {
        whenShown([] { return modalContent<Dialog>() != nullptr; }, [this, uid, step, then] {
            screenOfModal<Dialog>(step);
            pullOutWithTheTool(uid);
            ASSERT_TRUE(waitFor(showsNoCamera));
            then(*modalContent<Dialog>());
        });
    }
    static bool showsTheWarning() { return shownPage() == RightViewContainer::warningPage().view(); }
    static bool showsNoCamera() { return !statusPage().emptyQXRBox->isHidden(); }

    PluggedCameras pluggedCameras{mac.host, mac.bundle.control()};
};

// Plugged one after the other while the status page shows, the second brings
// the warning; the first pulled out, the status page shows the second.
TEST_F(CameraToolJourney, TwoCamerasPluggedOneAfterTheOtherThenTheFirstPulledOut) {
    launch([&] {
        ASSERT_TRUE(waitFor(showsNoCamera));
        screen("camera-tool-1-no-camera");

        plugWithTheTool("KV7488", kKV7488);
        ASSERT_TRUE(waitForTheCamera() && drawn());
        EXPECT_EQ(statusRow(0)->uidValueLabel->text(), kKV7488);
        screen("camera-tool-2-the-first-plugged");

        plugWithTheTool("KV7454", kKV7454);
        ASSERT_TRUE(waitFor(showsTheWarning));
        pass(4s);
        auto& warning = dynamic_cast<WarningPageViewController&>(RightViewContainer::warningPage());
        EXPECT_EQ(warning.warningMessage->text(), "Multiple devices detected! Please use only one device.");
        screen("camera-tool-3-the-second-plugged");

        pullOutWithTheTool(kKV7488);
        ASSERT_TRUE(waitFor([] { return shownPage() == RightViewContainer::statusPage().view(); }));
        ASSERT_TRUE(waitForTheCamera() && drawn());
        EXPECT_EQ(statusRow(0)->uidValueLabel->text(), kKV7454);
        screen("camera-tool-4-the-first-pulled-out");
        EXPECT_EQ(camera({"list"}).output, std::string(kKV7454) + " KV7454 locked+encrypted\n");
    });
    EXPECT_EQ(mac.host.pluggedIdentities().size(), 1u);
}

// Pulled out while the format dialog asks, the camera is not formatted: the
// dialog says the format failed and no camera is left behind.
TEST_F(CameraToolJourney, PulledOutWhileTheFormatDialogAsks) {
    launch([&] {
        const auto firmware = plugAndChooseTheTools("KV7488", kKV7488);
        std::string askedAfterwards;
        pullOutWhenAsked<DiskFormatViewControl>(kKV7488, "camera-tool-format-1-asked", [&](DiskFormatViewControl& format) {
            askedAfterwards = format.diskFormatQuestion->text().toStdString();
            QTest::mouseClick(format.buttonOK, Qt::LeftButton);
        });
        QTest::mouseClick(toolsPage().FormatBtn, Qt::LeftButton);
        EXPECT_TRUE(askedAfterwards.starts_with("All data will be permanently erased.")) << askedAfterwards;
        EXPECT_EQ(formatOutcome("camera-tool-format-2-failed"), "Fail");
        ASSERT_TRUE(waitFor([] { return formatDialog() == nullptr; }));
        EXPECT_TRUE(showsNoCamera());
        EXPECT_TRUE(trDevice().copy().empty()) << "nor offered to the other pages";
        screen("camera-tool-format-3-without-the-camera");
        EXPECT_EQ(firmware->security().formatsStarted(), 0);
    });
}

// Pulled out while the unlock dialog asks for its password, the camera is
// not asked: the dialog says the check failed and Cancel opens no format.
TEST_F(CameraToolJourney, PulledOutWhileTheUnlockDialogAsks) {
    launch([&] {
        const auto firmware = plugAndChooseTheTools("KV7454", kKV7454);
        std::string said;
        pullOutWhenAsked<PasswordEnterViewControl>(kKV7454, "camera-tool-unlock-1-asked", [&](PasswordEnterViewControl& unlock) {
            typeInto(unlock.passwordSecureTextField, firmware->security().password());
            QTest::mouseClick(unlock.buttonOK, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return unlock.buttonCancel->isEnabled(); })) << "the dialog leaves its busy state";
            said = unlock.passwordErrorWarning->text().toStdString();
            screenOfModal<PasswordEnterViewControl>("camera-tool-unlock-2-the-check-failed");
            QTest::mouseClick(unlock.buttonCancel, Qt::LeftButton);
        });
        QTest::mouseClick(toolsPage().FormatBtn, Qt::LeftButton);
        EXPECT_EQ(said, "Fail");
        pass(1s);
        EXPECT_EQ(formatDialog(), nullptr);
        EXPECT_TRUE(showsNoCamera());
        screen("camera-tool-unlock-3-without-the-camera");
        EXPECT_TRUE(firmware->security().isEncrypted());
        EXPECT_EQ(firmware->security().failedChecks(), 0);
    });
}

// Silenced while it runs a setting's write, the camera lets the write's
// status polls time out; once it answers again, the next write reaches it.
TEST_F(CameraToolJourney, MutedDuringASettingsWrite) {
    launch([&] {
        plugWithTheTool("KV7488", kKV7488);
        ASSERT_TRUE(waitForTheCamera());
        const auto firmware = pluggedCameras.firmwares().front();
        choose(Page::settings);
        clickTab(*settingsPage().tabView, 1);
        pluggedCameras.camera(kKV7488)->script().finishAfter(kResolutionCode, 10s);
        // A person's commands in a terminal meanwhile: the page waits for the camera.
        inTheTerminalAfter(5s, {"mute", kKV7488});
        inTheTerminalAfter(70s, {"unmute", kKV7488});
        const auto start = Clock::shared().now();
        pickOption(*videoSetting("QXR_RESOLUTION"), "1080P/60FPS");
        EXPECT_GE(Clock::shared().now() - start, 5s + kTaskTimeOut) << "a status poll waited out the time-out";
        EXPECT_EQ(shownVideoSetting("QXR_RESOLUTION"), "1080P/60FPS");
        screen("camera-tool-mute-1-after-the-write");

        ASSERT_TRUE(waitFor([&] { return !pluggedCameras.camera(kKV7488)->isMuted(); }));
        pluggedCameras.camera(kKV7488)->script().clear();
        pickOption(*videoSetting("QXR_VIDEOLENGTH"), "10 min");
        EXPECT_EQ(shownVideoSetting("QXR_VIDEOLENGTH"), "10 min");
        EXPECT_EQ(NSApplication::shared().modalWindow(), nullptr) << "no failure to acknowledge";
        screen("camera-tool-mute-2-answering-again");
        EXPECT_EQ(firmware->settings().setting(EnumSettings::VIDEOLENGTH), 2);
    });
}

}  // namespace
