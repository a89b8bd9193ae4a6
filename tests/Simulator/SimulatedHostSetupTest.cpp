/*
 * Builds a whole simulated Mac from parsed options and checks that the application's own
 * interfaces see it: the kext programs, IOKit matching, SystemPaths, AppConfiguration, capture
 * access and ProcessInfo. A SimulatedHostSetup changes state of the whole process while it lives
 * and takes it back when destroyed, so several tests keep it in an inner block and look at that
 * state again afterwards. The firmware and webcam tests also send a camera a command, then let its
 * flashing or switching time pass before they look at what is plugged in.
 */
#include "Simulator/SimulatedHostSetup.h"

#include "Platform/AVFoundation/AVCaptureHardware.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SystemPaths.h"
#include "Platform/IOKit/IOKitLib.h"
#include "SCSIDriver/QXRSCSIDriver_info.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Options = SimulatedHostOptions;

// The application's children act on the host; its driver services are what the options say.
class SimulatedHostSetupTest : public testing::Test {
protected:
    SimulatedHostSetupTest() {
        for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment.remember(name);
    }

    static Process::Outcome tool(const std::string& name, std::vector<std::string> arguments = {}) {
        Process::Options options;
        options.executable = name;
        options.arguments = std::move(arguments);
        return Process::run(options);
    }

    // Counts the driver's services by walking the iterator until it gives 0; a failed match counts
    // as none. The iterator and each service it hands out belong to the caller and are released
    // here, while the matching dictionary is consumed by IOServiceGetMatchingServices.
    static int driverServices() {
        io_iterator_t services = 0;
        if (IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching(kQXRDriverClassName), &services) !=
            kIOReturnSuccess)
            return 0;
        int count = 0;
        while (io_service_t service = IOIteratorNext(services)) {
            ++count;
            IOObjectRelease(service);
        }
        IOObjectRelease(services);
        return count;
    }

    ScopedEnvironment environment;
};

TEST_F(SimulatedHostSetupTest, DefaultIsOneCameraOnALoadedDriver) {
    SimulatedHostSetup setup(Options::parse({}));
    EXPECT_TRUE(setup.driverBundle().isInstalled());
    EXPECT_TRUE(setup.host().isDriverLoaded());
    ASSERT_EQ(setup.cameras().size(), 1u);
    EXPECT_EQ(setup.cameras()[0]->profile().model, "KV7488");
    EXPECT_EQ(driverServices(), 1);
    EXPECT_EQ(SystemPaths::root(), setup.host().root());
    EXPECT_NE(tool("kextstat").output.find(kQXRSCSIDriverBundleIdentifier), std::string::npos);
    EXPECT_EQ(setup.summary(), "Simulated Mac at " + setup.host().root().string() +
                                   ": the camera driver is loaded; cameras: KV7488 1.0.3 (serial KV7488B1000123)");
}

TEST_F(SimulatedHostSetupTest, LoadingTheDriverMatchesTheCamerasPluggedIn) {
    // Both cameras are plugged in without a driver, so there is no service yet. The kextload below
    // runs as a child process, and the load it asks for matches both cameras in this process: 0
    // services become 2.
    SimulatedHostSetup setup(Options::parse({"--driver-not-loaded", "--camera", "KV7454+locked", "--camera", "QXRAL"}));
    EXPECT_TRUE(setup.driverBundle().isInstalled());
    EXPECT_EQ(driverServices(), 0);
    EXPECT_TRUE(setup.cameras()[0]->profile().locked);
    EXPECT_EQ(tool("kextload", {"-b", kQXRSCSIDriverBundleIdentifier}).status, 0);
    EXPECT_EQ(driverServices(), 2);
}

TEST_F(SimulatedHostSetupTest, KeepsAGivenRootWithoutTheDriver) {
    TemporaryFolder folder;
    {
        // An earlier set-up installs the driver in this folder, so the second one, told that it is
        // not installed, starts on a root that has already held it.
        SimulatedHostSetup setup(Options::parse({"--root", folder.path().string(), "--no-camera"}));
        EXPECT_TRUE(setup.driverBundle().isInstalled());
    }
    SimulatedHostSetup setup(Options::parse({"--root", folder.path().string(), "--driver-not-installed"}));
    EXPECT_EQ(setup.host().root(), folder.path());
    EXPECT_FALSE(setup.driverBundle().isInstalled());
    EXPECT_FALSE(setup.host().isDriverLoaded());
    EXPECT_EQ(driverServices(), 0);
    EXPECT_TRUE(setup.isAdministrator("admin", "stelvane"));
    // Name and password must both match exactly: a capital letter, another user with the right
    // password and an empty password are each refused.
    for (auto [name, password] : {std::pair{"admin", "Stelvane"}, {"root", "stelvane"}, {"admin", ""}}) {
        EXPECT_FALSE(setup.isAdministrator(name, password));
    }
}

// The application's settings lead to the cloud while the simulated Mac runs,
// and a camera that flashes its firmware comes back running it.
TEST_F(SimulatedHostSetupTest, TheCloudOptionLeadsTheApplicationToTheSimulatedCloud) {
    // Cleared first because the end of the test compares the settings with the built-in defaults;
    // a value from the machine's own environment would show up there instead.
    for (const char* name : {SimulatedCloud::kEndpointVariable, SimulatedCloud::kTokenVariable}) {
        environment.unset(name);
    }
    {
        SimulatedHostSetup setup(Options::parse({"--cloud-firmware", "KV7488=1.1.0"}));
        ASSERT_TRUE(setup.cloud());
        const AppConfiguration settings = AppConfiguration::load(std::nullopt);
        EXPECT_EQ(settings.cloudServiceEndpoint, setup.cloud()->endpoint());
        EXPECT_NE(settings.cloudServiceToken, AppConfiguration{}.cloudServiceToken);
        EXPECT_EQ(setup.cloud()->newestVersion("KV7488"), "1.1.0");
        EXPECT_TRUE(setup.summary().ends_with("; cloud at " + setup.cloud()->endpoint() + ", KV7488 1.1.0"));

        CameraFirmware& camera = *setup.cameras()[0];
        const auto volume = setup.host().root() / "Volumes" / camera.profile().identity().volumeName;
        // Puts the cloud's image on the camera's mounted volume. The stream is a temporary that
        // closes at the end of this statement, so the file is completely written before the
        // upgrade command is sent.
        std::ofstream(volume / "FWKV7488.bin") << *setup.cloud()->file("KV7488", "FWKV7488.bin");
        VendorCommand upgrade;
        upgrade.kind = VendorCommand::Kind::Write;
        // Done before the dictionary is asked for the upgrade code of this camera's command set;
        // at throws if the name is not in it.
        QXRCommand::rebuildCommandCache();
        upgrade.code = QXRCommand::commandDictionary(camera.setName())->at("QXR_FW_UPGRADE");
        upgrade.data.assign(32, 0);
        upgrade.data[0] = 1;
        ASSERT_EQ(camera.respond(upgrade)->outcome, VendorAnswer::Outcome::Good);
        // Flashing and restarting are two separate periods. One second past the first the camera
        // has left the host, and after the second it is plugged in again with the new version.
        Clock::shared().sleepFor(CameraFlasher::kFlashTime + std::chrono::seconds(1));
        EXPECT_TRUE(setup.host().pluggedIdentities().empty()) << "it restarts";
        Clock::shared().sleepFor(CameraSecurity::kReEnumerationTime);
        EXPECT_EQ(setup.host().pluggedIdentities().size(), 1u);
        EXPECT_EQ(camera.flasher().version(), "1.1.0");
    }
    EXPECT_EQ(AppConfiguration::load(std::nullopt).cloudServiceEndpoint, AppConfiguration{}.cloudServiceEndpoint);
    SimulatedHostSetup withoutCloud(Options::parse({"--no-camera"}));
    EXPECT_FALSE(withoutCloud.cloud());
}

// The capture classes of the application find the access the options refuse,
// until the simulated Mac goes.
TEST_F(SimulatedHostSetupTest, TheUserRefusesTheCaptureTheOptionsName) {
    struct Case {
        std::vector<std::string> arguments;
        bool video;
        bool audio;
        std::string summary;  // how the summary ends
    };
    // The last case names audio before video, yet the summary has video first: its order does not
    // follow the arguments. With nothing refused the summary ends with the camera's serial number.
    const Case cases[] = {
        {{}, true, true, "(serial KV7488B1000123)"},
        {{"--refuse-capture", "audio"}, true, false, "; capture refused: audio"},
        {{"--refuse-capture", "audio", "--refuse-capture", "video"}, false, false, "; capture refused: video, audio"},
    };
    for (const Case& c : cases) {
        {
            SimulatedHostSetup setup(Options::parse(c.arguments));
            EXPECT_EQ(AVCaptureHardware::isAccessGranted(AVMediaTypeVideo), c.video) << c.summary;
            EXPECT_EQ(AVCaptureHardware::isAccessGranted(AVMediaTypeAudio), c.audio) << c.summary;
            EXPECT_TRUE(setup.summary().ends_with(c.summary)) << setup.summary();
        }
        // Asked after the block has ended: a refusal left behind would carry over into the next
        // case.
        EXPECT_TRUE(AVCaptureHardware::isAccessGranted(AVMediaTypeVideo));
        EXPECT_TRUE(AVCaptureHardware::isAccessGranted(AVMediaTypeAudio));
    }
}

}  // namespace

namespace {

// The authorisation window and `sudo` ask the one record, which keeps no password in the clear.
TEST_F(SimulatedHostSetupTest, TheAdministratorIsTheUserAndSudoKnowsItsPasswordOnlyHashed) {
    const std::string password = "open sesame";
    // Read before the set-up exists, because the user is admin for as long as it lives.
    const std::string machineUser = ProcessInfo::processInfo().userName();
    {
        SimulatedHostSetup setup(Options::parse({"--admin-password", password, "--no-camera"}));
        EXPECT_TRUE(setup.isAdministrator("admin", password));
        EXPECT_FALSE(setup.isAdministrator("admin", "stelvane"));
        EXPECT_EQ(ProcessInfo::processInfo().userName(), "admin");
        // With -S sudo reads the password as a line from standard input, hence the newline added
        // to it.
        Process::Options sudo{"sudo", {"-S", "kextload", "-b", kQXRSCSIDriverBundleIdentifier}, password + "\n", true};
        EXPECT_EQ(Process::run(sudo).status, 0);
        EXPECT_TRUE(setup.host().isDriverLoaded());
        // The default password, which must fail now: sudo has to go by the same replaced password
        // as isAdministrator.
        sudo.standardInput = "stelvane\n";
        EXPECT_EQ(Process::run(sudo).status, 1);
        // Looks for the password as plain text in each regular file of the state folder. Other
        // entries, such as folders and the socket that the programs connect to, have no contents
        // to read this way.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(setup.host().toolState().folder())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            const std::string contents{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(contents.find(password), std::string::npos) << entry.path();
        }
    }
    EXPECT_EQ(ProcessInfo::processInfo().userName(), machineUser);
}

}  // namespace

namespace {

// The person's camera on the running application's host: into webcam mode by
// its command, back as a disk by the person's action.
TEST_F(SimulatedHostSetupTest, TheWebcamCommandMakesTheCameraAWebcamUntilItIsRecovered) {
    SimulatedHostSetup setup(Options::parse({}));
    // Asks the host afresh at each call, since the product number changes when the camera comes
    // back in another mode.
    const auto productIds = [&] {
        std::vector<std::uint32_t> ids;
        for (const auto& identity : setup.host().pluggedIdentities()) ids.push_back(identity.productId);
        return ids;
    };
    const std::uint32_t diskId = productIds().at(0);
    // The caller owns this reference, and releases it once the command is done and before the
    // camera changes its mode.
    io_service_t service = findDriverServiceAtIndex(0);
    ASSERT_NE(service, 0u);
    const std::uint8_t one = 1;
    EXPECT_TRUE(writeCommand(service, 0xE1, &one, 1));
    EXPECT_TRUE(waitCommandDone(service));
    IOObjectRelease(service);
    EXPECT_EQ(setup.cameras()[0]->webcamSwitch().switches(), 1);
    // The camera has counted the switch already, but the host sees it later. Both switching times
    // have to pass on the main loop, and the re-enumeration has to settle, before the product
    // number can be relied on.
    MainLoop::runFor(CameraWebcamSwitch::kSwitchTime + PluggedCameras::kModeSwitchTime + std::chrono::seconds(1));
    setup.reEnumerator().settle();
    EXPECT_EQ(productIds(), std::vector<std::uint32_t>{CameraReEnumerator::kWebcamProductID});
    EXPECT_EQ(driverServices(), 0) << "a webcam has no driver service";

    // The way back goes through the set-up and not through a command, as a webcam has no driver
    // service to write one to.
    setup.recoverFromWebcamMode();
    setup.reEnumerator().settle();
    EXPECT_EQ(productIds(), std::vector<std::uint32_t>{diskId});
    EXPECT_EQ(driverServices(), 1);
}

}  // namespace
