#include "Simulator/SimulatedDriverBundle.h"

#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/SystemPaths.h"
#include "SCSIDriver/QXRSCSIDriver_info.h"
#include "Simulator/HostControlConnection.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

using namespace std::chrono_literals;

class SimulatedDriverBundleTest : public testing::Test {
protected:
    explicit SimulatedDriverBundleTest(std::chrono::milliseconds clientBound = SimulatedDriverBundle::kClientBound)
        : bundle(host, clientBound) {
        // Remembered before exportToChildren changes them; in the other order the simulated values
        // would be the ones kept.
        for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment.remember(name);
        host.toolState().exportToChildren();
    }

    static Process::Outcome tool(const std::string& name, std::vector<std::string> arguments = {}) {
        return Process::run({name, std::move(arguments)});
    }

    // Declared first and so destroyed last: the environment goes back once the bundle and the host
    // are gone. The bundle comes after the host because it is built on it.
    ScopedEnvironment environment;
    SimulatedHost host;
    SimulatedDriverBundle bundle;
};

TEST_F(SimulatedDriverBundleTest, KextloadLoadsAnInstalledDriverAndKextstatListsIt) {
    bundle.install();
    EXPECT_TRUE(bundle.isInstalled());
    EXPECT_EQ(SimulatedDriverBundle::bundleIdentifier(bundle.installedFolder()), kQXRSCSIDriverBundleIdentifier);
    auto before = tool("kextstat");
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(before.output.find(kQXRSCSIDriverBundleIdentifier), std::string::npos);

    auto load = tool("kextload", {"-b", kQXRSCSIDriverBundleIdentifier});
    EXPECT_EQ(load.status, 0);
    EXPECT_EQ(load.output, "");
    EXPECT_TRUE(host.isDriverLoaded());
    EXPECT_NE(tool("kextstat").output.find(kQXRSCSIDriverBundleIdentifier), std::string::npos);
}

TEST_F(SimulatedDriverBundleTest, ScriptedLoadsPrintFailOrFindNothing) {
    EXPECT_EQ(tool("kextload", {"-b", kQXRSCSIDriverBundleIdentifier}).status, 1);  // not installed
    bundle.install();
    // With false the driver stays unloaded; the text is what kextload prints and the number its
    // exit status. A status of 0 therefore does not prove a load, which is why the host is asked
    // as well.
    bundle.setLoadBehaviour({false, "kextload: warning: not loaded\n", 0});
    auto printed = tool("kextload", {"-b", kQXRSCSIDriverBundleIdentifier});
    EXPECT_EQ(printed.output, "kextload: warning: not loaded\n");
    EXPECT_FALSE(host.isDriverLoaded());
    bundle.setLoadBehaviour({false, "", 71});
    EXPECT_EQ(tool("kextload", {"-b", kQXRSCSIDriverBundleIdentifier}).status, 71);
    // The scripted 71 holds for the driver's own identifier; another identifier still ends with 1.
    EXPECT_EQ(tool("kextload", {"-b", "com.example.other"}).status, 1);
    EXPECT_EQ(tool("kextload", {"com.example.other"}).status, 1);  // a bundle path, not found
    EXPECT_EQ(tool("kextload", {}).status, 64);
    // Six kextload calls were made. The refused ones count as requests, but the one without
    // arguments, which ended with 64, does not.
    EXPECT_EQ(bundle.loadRequests(), 5);
}

// The bundle is looked for on the simulated Mac, by its property list.
TEST_F(SimulatedDriverBundleTest, KextloadLoadsTheBundleAtAPathOfTheMacWhenItIsTheDriver) {
    // Writes a minimal bundle below the host's root. relative_path drops the leading slash;
    // joining an absolute path to the root would replace the root and write to the machine's own
    // /Library/Extensions.
    const auto plist = [&](const std::string& macPath, const std::string& identifier) {
        const auto contents = host.root() / std::filesystem::path(macPath).relative_path() / "Contents";
        std::filesystem::create_directories(contents);
        std::ofstream(contents / "Info.plist") << "<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleName</key>\n\t<string>X</string>\n"
                                               << "\t<key>CFBundleIdentifier</key>\n\t<string>" << identifier
                                               << "</string>\n</dict>\n</plist>\n";
    };
    plist("/Library/Extensions/Other.kext", "com.example.other");
    plist("/Library/Extensions/Tarnwick.kext", kQXRSCSIDriverBundleIdentifier);
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    // The last two cases name the driver's existing bundle, once without the leading slash and
    // once through "..". Both are answered as if no bundle were there, and the message repeats the
    // path as it was given.
    for (const Case& c : {
             Case{{"/Library/Extensions/Missing.kext"}, 1, "No kernel extension bundle at /Library/Extensions/Missing.kext.\n"},
             Case{{"/Library/Extensions/Other.kext"}, 1,
                  "The kernel has no code for com.example.other (/Library/Extensions/Other.kext).\n"},
             Case{{"Library/Extensions/Tarnwick.kext"}, 1, "No kernel extension bundle at Library/Extensions/Tarnwick.kext.\n"},
             Case{{"/Library/../Library/Extensions/Tarnwick.kext"}, 1,
                  "No kernel extension bundle at /Library/../Library/Extensions/Tarnwick.kext.\n"},
         }) {
        const auto load = tool("kextload", c.arguments);
        EXPECT_EQ(load.status, c.status) << c.arguments[0];
        EXPECT_EQ(load.output, c.output) << c.arguments[0];
    }
    EXPECT_FALSE(host.isDriverLoaded());
    EXPECT_EQ(tool("kextload", {"-q", "/Library/Extensions/Tarnwick.kext"}).status, 64);
    EXPECT_EQ(tool("kextload", {"/Library/Extensions/Tarnwick.kext"}).status, 0);
    EXPECT_TRUE(host.isDriverLoaded());
    // The four refused cases and the final load make five; the call with -q, which ended with 64,
    // is not counted.
    EXPECT_EQ(bundle.loadRequests(), 5);
}

// A host that gives each client half a second: short, yet long enough for a
// stand-in program on a busy machine to send its line once connected.
class StallingClients : public SimulatedDriverBundleTest {
protected:
    StallingClients() : SimulatedDriverBundleTest(500ms) {}

    // The client's own bound of 10 s is far longer than the host's 500 ms, so a connection that
    // ends early was ended by the host.
    std::optional<HostControlConnection> client() {
        return HostControlConnection::connect(host.toolState().folder() / SimulatedDriverBundle::kSocketName, 10s);
    }
};

TEST_F(StallingClients, OneThatSendsNothingIsDroppedAndTheToolsAreServedAfterIt) {
    // Connects before kextstat does and stays open without writing, so that kextstat arrives while
    // the host still has this client to deal with.
    auto silent = client();
    ASSERT_TRUE(silent);
    const auto listing = tool("kextstat");
    EXPECT_EQ(listing.status, 0) << listing.errorOutput;
    EXPECT_TRUE(listing.output.starts_with("Index Refs")) << listing.output;
    std::string rest;
    EXPECT_EQ(silent->readToEnd(rest, 100), HostControlConnection::Result::done);  // closed by the host
    EXPECT_EQ(rest, "");
}

// SIGPIPE as a process has it by default (the process runner ignores it).
class DefaultSigpipe {
public:
    // signal returns the handler that was in force, which the destructor puts back for the tests
    // that follow.
    DefaultSigpipe() { saved_ = std::signal(SIGPIPE, SIG_DFL); }
    ~DefaultSigpipe() { std::signal(SIGPIPE, saved_); }

private:
    void (*saved_)(int);
};

TEST_F(StallingClients, OnesThatLeaveBeforeTheAnswerDoNotTakeTheHostDown) {
    // The host answers from within this process. Under the default action a single SIGPIPE from
    // writing to a closed connection would end the whole test program, not just fail this test.
    const DefaultSigpipe sigpipe;
    for (int i = 0; i < 3; ++i) {
        auto leaving = client();
        ASSERT_TRUE(leaving);
        EXPECT_EQ(leaving->writeAll("kextstat\n"), HostControlConnection::Result::done);
    }  // each closes before the host answers it
    auto staying = client();
    ASSERT_TRUE(staying);
    std::string answer;
    ASSERT_EQ(staying->writeAll("kextstat\n"), HostControlConnection::Result::done);
    EXPECT_EQ(staying->readToEnd(answer, 4096), HostControlConnection::Result::done);
    // The answer's first line is the exit status; the program's output follows it.
    EXPECT_TRUE(answer.starts_with("0\nIndex Refs")) << answer;
}

TEST_F(SimulatedDriverBundleTest, SystemPathsResolveUnderTheHostRoot) {
    SystemPaths::setRoot(host.root());
    bundle.install();
    EXPECT_TRUE(std::filesystem::exists(SystemPaths::resolve(SimulatedDriverBundle::kInstalledPath)));
    // A root does not move every path: /bin/zsh stays as it is, while the driver's installed path
    // is looked up below the root.
    EXPECT_EQ(SystemPaths::resolve("/bin/zsh"), "/bin/zsh");
    bundle.uninstall();
    EXPECT_FALSE(std::filesystem::exists(SystemPaths::resolve(SimulatedDriverBundle::kInstalledPath)));
    // The root is shared by the whole process, so it is cleared before the host that owns the
    // folder goes.
    SystemPaths::setRoot(std::nullopt);
    EXPECT_EQ(SystemPaths::resolve("/Library/Extensions"), "/Library/Extensions");
}

}  // namespace
