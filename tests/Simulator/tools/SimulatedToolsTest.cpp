/*
 * Runs the simulated `diskutil` and `open` through the application's Shell, and checks their
 * output, their status and the host state they leave behind. Tools and test share that state
 * through a folder named in an exported environment variable, so a mount made by a child process
 * can be seen here. The last two tests cover a host that stays silent and a variable that is not
 * set.
 */
#include "Simulator/SimulatedToolState.h"
#include "Simulator/tools/HostControlClient.h"
#include "Stelvane_Body/Device/Shell.h"
#include "tests/fixtures/ExportedHostState.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A host state exported to children and one camera volume in a fresh folder.
class SimulatedTools : public testing::Test {
protected:
    SimulatedTools() { fs::create_directories(volume); }

    ExportedHostState host;
    // Members are initialised in the order they are declared, so `state` must follow `host`, and
    // `volume` must follow `root` and `folder`. All are ready when the constructor's body creates
    // the volume's folder.
    SimulatedToolState& state = host.state();
    TemporaryFolder folder;
    const fs::path root = folder.path();
    // The space in the name makes the tests cover arguments with spaces and, in a URL, %20.
    const fs::path volume = root / "Volumes" / "BODY CAM";
};

TEST_F(SimulatedTools, DiskutilUnmountsAndMountsAnAttachedVolume) {
    state.attach("disk4s1", volume);
    struct Step {
        std::vector<std::string> arguments;
        std::string output;
        int status;
        bool mountedAfter;
    };
    // Each step starts from the state the one before left. Repeating a mount or an unmount
    // succeeds with the same text, the device may be named with or without /dev/, and a failed
    // step leaves the volume mounted.
    const Step steps[] = {
        {{"umount", "/dev/disk4s1"}, "Volume BODY CAM on disk4s1 unmounted\n", 0, false},
        {{"unmount", "disk4s1"}, "Volume BODY CAM on disk4s1 unmounted\n", 0, false},
        {{"mount", "/dev/disk4s1"}, "Volume BODY CAM on disk4s1 mounted\n", 0, true},
        {{"mount", "/dev/disk4s1"}, "Volume BODY CAM on disk4s1 mounted\n", 0, true},
        {{"mount", "/dev/disk5"}, "Could not find disk: /dev/disk5\n", 1, true},
        {{"umount", "/dev/../../etc"}, "Could not find disk: /dev/../../etc\n", 1, true},
        {{"eject", "/dev/disk4s1"}, "Usage: diskutil mount|umount|unmount <device>\n", 1, true},
    };
    for (const auto& step : steps) {
        auto result = Shell::run("diskutil", step.arguments);
        EXPECT_EQ(result.output, step.output) << step.arguments[0];
        EXPECT_EQ(result.status, step.status) << step.arguments[0];
        EXPECT_EQ(state.mountedVolume("disk4s1").has_value(), step.mountedAfter) << step.arguments[0];
    }
    EXPECT_EQ(state.mountedVolume("disk4s1"), volume);

    // An unmounted volume can be mounted again, but a detached one is no longer known.
    state.detach("disk4s1");
    EXPECT_EQ(Shell::run("diskutil", {"mount", "/dev/disk4s1"}).status, 1);
}

TEST_F(SimulatedTools, OpenRecordsWhatExistsAndHandsNothingOn) {
    const std::string folderUrl = "file://" + root.string() + "/Volumes/BODY%20CAM/";
    const std::string missingUrl = "file://" + root.string() + "/Volumes/GONE/";
    const std::string preferences = "x-apple.systempreferences:com.apple.preference.security";

    EXPECT_EQ(Shell::run("open", {folderUrl}).status, 0);
    EXPECT_EQ(Shell::run("open", {volume.string()}).status, 0);
    EXPECT_EQ(Shell::run("open " + preferences).status, 0);
    auto missing = Shell::run("open", {missingUrl});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "The file " + (root / "Volumes/GONE/").string() + " does not exist.\n");
    EXPECT_EQ(Shell::run("open", {}).status, 1);

    // Successful calls are recorded in order and as they were given, so the URL keeps its %20. The
    // missing folder and the empty call leave no entry.
    EXPECT_EQ(state.opened(), (std::vector<std::string>{folderUrl, volume.string(), preferences}));
}

TEST_F(SimulatedTools, ToolsGiveUpOnAHostThatNeverAnswers) {
    const auto path = state.folder() / SimulatedDriverBundle::kSocketName;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the array, and the address was zeroed, so the path always
    // ends in a null.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A client can connect to a listening socket before anyone accepts, so the connection succeeds
    // and it is the wait for an answer that runs into the 100 ms bound.
    ASSERT_EQ(::listen(listener, 8), 0);  // and never accepts
    testing::internal::CaptureStderr();
    EXPECT_EQ(askHost("kextstat", "kextstat", std::chrono::milliseconds(100)), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kextstat: the simulated host did not answer within 0.1 s\n");
    ::close(listener);
}

TEST_F(SimulatedTools, ToolsWithoutAHostSayWhy) {
    // Children take the environment as it is when they start. PATH keeps its exported value, so
    // `diskutil` is still found and can report what is missing.
    unsetenv(SimulatedToolState::kEnvironmentVariable);
    auto result = Shell::run("diskutil", {"umount", "/dev/disk4s1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "diskutil: no simulated host (STELVANE_HOST_STATE names no folder)\n");
}

}  // namespace
