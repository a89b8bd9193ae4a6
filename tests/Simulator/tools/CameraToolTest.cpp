/*
 * Runs the `camera` command as a child process against a simulated host that lives in the test
 * process, then checks its exit status, its output and what became of the host. Requests reach the
 * host over its control socket, and one test writes to that socket directly to send malformed
 * lines. The tool finds the host by an explicit root or, without one, by the list of running Macs
 * under XDG_RUNTIME_DIR. The environment must therefore be set before the first child starts.
 */
#include "Platform/Foundation/ChildProcess.h"
#include "Platform/Foundation/Process.h"
#include "Simulator/HostControlConnection.h"
#include "Simulator/PluggedCameras.h"
#include "Simulator/RunningSimulatedMac.h"
#include "Simulator/SimulatedDriverBundle.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The unique ids that these two profiles get when plugged in. `plug` prints them, and `unplug`,
// `mute` and `unmute` take them back.
constexpr const char* kKV7488 = "KV7488B1000123";
constexpr const char* kKV7454 = "KV7454S0005401";

// A simulated Mac with its driver loaded and no camera, answering the
// `camera` tool; the tool's list of running Macs is the test's own.
class CameraToolTest : public testing::Test {
protected:
    CameraToolTest() {
        // Remembered before exportToChildren runs, since the earlier values would be gone
        // afterwards.
        for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment.remember(name);
        host.toolState().exportToChildren();
        environment.set("XDG_RUNTIME_DIR", runtime.path().string());
        // Runs in the constructor's body, when all members exist, so the bundle and the cameras
        // are already set up with the host when the driver loads.
        host.loadDriver();
    }

    struct Run {
        int status;
        std::string output;
        std::string errors;
    };
    // The root goes in front of the caller's words, so {"list"} becomes `--root <root> list` and
    // an empty list becomes the root option alone. Without it, the caller gives a root of its own
    // or leaves the tool to find the Mac.
    Run camera(std::vector<std::string> arguments, bool withRoot = true) const {
        if (withRoot) arguments.insert(arguments.begin(), {"--root", host.root().string()});
        const auto outcome = Process::run({"camera", std::move(arguments)});
        return {outcome.status, outcome.output, outcome.errorOutput};
    }
    std::optional<fs::path> mountedVolume() const {
        // Returns at the first entry, in whatever order the directory yields them, so the answer
        // is definite only while at most one volume is mounted. An empty folder gives nullopt, but
        // a folder that does not exist makes the iterator throw.
        for (const auto& link : fs::directory_iterator(host.toolState().folder() / "mounted"))
            return host.toolState().mountedVolume(link.path().filename().string());
        return std::nullopt;
    }

    // The order matters: the bundle and the cameras are built from the host, so they come after it
    // and are destroyed before it. The environment is declared first and so goes last.
    ScopedEnvironment environment;
    TemporaryFolder runtime;
    SimulatedHost host;
    SimulatedDriverBundle bundle{host};
    PluggedCameras cameras{host, bundle.control()};
};

TEST_F(CameraToolTest, PlugsListsSilencesAndPullsOutCameras) {
    struct Step {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    // One sequence, not separate cases: each step works on the cameras the earlier ones left.
    // KV7454 can be plugged in again under the same id because it was pulled out in between. In a
    // listing "-" means no state, and added states follow the profile's own: KV7454+charger shows
    // as locked+encrypted+charger.
    const Step steps[] = {
        {{"list"}, 0, ""},
        {{"plug", "KV7488"}, 0, std::string(kKV7488) + "\n"},
        {{"plug", "KV7454+charger"}, 0, std::string(kKV7454) + "\n"},
        {{"list"}, 0, std::string(kKV7488) + " KV7488 -\n" + kKV7454 + " KV7454 locked+encrypted+charger\n"},
        {{"mute", kKV7488}, 0, ""},
        {{"list"}, 0, std::string(kKV7488) + " KV7488 muted\n" + kKV7454 + " KV7454 locked+encrypted+charger\n"},
        {{"unmute", kKV7488}, 0, ""},
        {{"unplug", kKV7454}, 0, ""},
        {{"list"}, 0, std::string(kKV7488) + " KV7488 -\n"},
        {{"plug", "KV7454+card-error"}, 0, std::string(kKV7454) + "\n"},
        {{"list"}, 0, std::string(kKV7488) + " KV7488 -\n" + kKV7454 + " KV7454 locked+encrypted+card-error\n"},
    };
    for (const Step& step : steps) {
        const Run run = camera(step.arguments);
        EXPECT_EQ(run.status, step.status) << step.arguments[0] << ": " << run.errors;
        EXPECT_EQ(run.output, step.output) << step.arguments[0];
        EXPECT_EQ(run.errors, "") << step.arguments[0];
    }
    EXPECT_EQ(host.pluggedIdentities().size(), 2u);
    // KV7454 is listed as locked, so the unlocked front entry is KV7488, which was plugged in
    // earlier.
    EXPECT_FALSE(cameras.firmwares().front()->profile().locked);
}

TEST_F(CameraToolTest, BadInputGetsOneLineAndStatus64AndTheHostGoesOn) {
    // This camera gives the duplicate case something to collide with, and the last listing shows
    // that the failures left it alone.
    ASSERT_EQ(camera({"plug", "KV7488"}).status, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::string usage = "usage: camera [--root FOLDER] plug PROFILE[+STATE...]";
    // An argument stays one value: two ids joined by a space are looked up as a single id. One
    // with a newline is refused, because a newline ends a request and the words after it could
    // pass for a second one.
    const Case cases[] = {
        {{"plug", "KV9999"}, "camera: no camera profile \"KV9999\"\n"},
        {{"plug", "../profiles/KV7488"}, "camera: no camera profile \"../profiles/KV7488\"\n"},
        {{"plug", "KV7454+sleepy"}, "camera: no camera state \"sleepy\" in \"KV7454+sleepy\"\n"},
        {{"plug", "KV7488"}, "camera: a camera with unique id KV7488B1000123 is plugged in already\n"},
        {{"unplug", "KV7454S0005401"}, "camera: no camera with unique id \"KV7454S0005401\" is plugged in\n"},
        {{"mute", "KV7488B1000123 KV7454S0005401"},
         "camera: no camera with unique id \"KV7488B1000123 KV7454S0005401\" is plugged in\n"},
        {{"unmute", ""}, "camera: no camera with unique id \"\" is plugged in\n"},
        {{"plug", "KV7454\nunplug KV7488B1000123"}, "camera: an argument spans lines\n"},
        {{"eject", "KV7488B1000123"}, usage},
        {{"plug"}, usage},
        {{"list", "all"}, usage},
        {{}, usage},
    };
    for (const Case& c : cases) {
        const Run run = camera(c.arguments);
        const std::string name = c.arguments.empty() ? "(nothing)" : c.arguments[0];
        EXPECT_EQ(run.status, 64) << name;
        // Only the beginning is compared, so `usage` needs to hold just the opening of that text.
        EXPECT_TRUE(run.errors.starts_with(c.error)) << name << ": " << run.errors;
        EXPECT_EQ(run.output, "") << name;
    }
    // The folder exists but holds no Mac, and the error names the root that was asked for.
    const Run away = camera({"--root", runtime.path().string(), "list"}, false);
    EXPECT_EQ(away.status, 64);
    EXPECT_EQ(away.errors, "camera: no simulated Mac runs at " + runtime.path().string() + "\n");
    EXPECT_EQ(camera({"list"}).output, std::string(kKV7488) + " KV7488 -\n");
}

// What reaches the socket from elsewhere than the tool.
TEST_F(CameraToolTest, TheHostAnswersMalformedRequestsAndStaysUp) {
    struct Case {
        std::string request;
        std::string answer;
    };
    // The host's own usage text, not the tool's. An answer is the status on a line of its own,
    // followed by the message.
    const std::string usage = "requests: plug PROFILE[+STATE...], unplug UID, mute UID, unmute UID, list\n";
    const Case cases[] = {
        {"camera", "64\n" + usage},
        {"camera ", "64\n" + usage},
        {"camera plug", "64\n" + usage},
        {"camera list now", "64\n" + usage},
        {"camera plug +locked", "64\nno camera profile \"\"\n"},
        {"camera plug KV7488+", "64\nno camera state \"\" in \"KV7488+\"\n"},
        {"camera plug \xff\xfe", "64\nno camera profile \"\xff\xfe\"\n"},
        {"cameras list", "64\nunknown request\n"},
        {std::string(5000, 'c'), ""},  // past the request limit: dropped unanswered
    };
    for (const Case& c : cases) {
        // Each request gets a new connection, because the answer is read until the connection
        // ends.
        auto connection = HostControlConnection::connect(host.toolState().folder() / SimulatedDriverBundle::kSocketName, 10s);
        ASSERT_TRUE(connection);
        std::string answer;
        connection->writeAll(c.request + "\n");
        connection->readToEnd(answer, 4096);
        EXPECT_EQ(answer, c.answer) << c.request.substr(0, 20);
    }
    // A good request still works after the bad ones, and the count of one shows that none of those
    // plugged in a camera, not even "KV7488+".
    EXPECT_EQ(camera({"plug", "KV7488"}).status, 0);
    EXPECT_EQ(host.pluggedIdentities().size(), 1u);
}

TEST_F(CameraToolTest, UnpluggingUnmountsTheVolumeAndTakesTheCameraOffTheBus) {
    ASSERT_EQ(camera({"plug", "KV7488"}).status, 0);
    const auto volume = mountedVolume();
    ASSERT_TRUE(volume);
    // Compared before unplugging, since front() needs an entry and the list is empty afterwards.
    EXPECT_EQ(*volume, host.root() / "Volumes" / cameras.firmwares().front()->profile().identity().volumeName);

    ASSERT_EQ(camera({"unplug", kKV7488}).status, 0);
    EXPECT_FALSE(mountedVolume());
    EXPECT_TRUE(host.pluggedIdentities().empty());
    EXPECT_TRUE(cameras.firmwares().empty());
}

// The Macs running are entries of the test's own folder.
TEST_F(CameraToolTest, WithoutARootTheOneRunningMacIsTaken) {
    const Run none = camera({"list"}, false);
    EXPECT_EQ(none.status, 64);
    EXPECT_EQ(none.errors, "camera: no simulated Mac runs (start the application, or give --root FOLDER)\n");

    // Running `true` and reaping it yields the id of a process that has ended. An entry in the
    // list is a link named by a process id that points to a root folder, so this one is stale.
    pid_t ended = 0;
    ASSERT_EQ(ChildProcess::spawn("true", {}, {}, ended), 0);
    ChildProcess::reap(ended);
    fs::create_directories(RunningSimulatedMac::folder());
    fs::create_directory_symlink(runtime.path(), RunningSimulatedMac::folder() / std::to_string(ended));
    {
        // Lists this process for the length of the block. The check after the block shows that the
        // entry goes with the object.
        const RunningSimulatedMac running(host.root());
        const Run one = camera({"plug", "KV7488"}, false);
        EXPECT_EQ(one.status, 0) << one.errors;
        EXPECT_EQ(one.output, std::string(kKV7488) + "\n");
        // symlink_status looks at the link itself, so the result does not depend on the folder it
        // points to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(RunningSimulatedMac::folder() / std::to_string(ended))))
            << "an ended process's entry is removed";

        // The parent is another process that is still running, so its entry counts as a second Mac
        // even though it points to a folder without one.
        fs::create_directory_symlink(runtime.path(), RunningSimulatedMac::folder() / std::to_string(::getppid()));
        const Run two = camera({"list"}, false);
        EXPECT_EQ(two.status, 64);
        // The expected message takes its order from roots(), so it does not matter which process
        // id comes first.
        const auto roots = RunningSimulatedMac::roots();
        ASSERT_EQ(roots.size(), 2u);
        EXPECT_EQ(two.errors, "camera: 2 simulated Macs run; name one with --root: " + roots[0].string() + " " +
                                  roots[1].string() + "\n");
        // No object owns this entry and its process lives on, so it has to be removed by hand for
        // the list to end up empty.
        fs::remove(RunningSimulatedMac::folder() / std::to_string(::getppid()));
    }
    EXPECT_TRUE(RunningSimulatedMac::roots().empty());
}

}  // namespace
