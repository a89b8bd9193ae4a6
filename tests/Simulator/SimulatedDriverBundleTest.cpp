#include "Simulator/SimulatedDriverBundle.h"

#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/SystemPaths.h"
#include "SCSIDriver/QXRSCSIDriver_info.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

class SimulatedDriverBundleTest : public testing::Test {
protected:
    SimulatedDriverBundleTest() {
        for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment.remember(name);
        host.toolState().exportToChildren();
    }

    static Process::Outcome tool(const std::string& name, std::vector<std::string> arguments = {}) {
        return Process::run({name, std::move(arguments)});
    }

    ScopedEnvironment environment;
    SimulatedHost host;
    SimulatedDriverBundle bundle{host};
};

TEST_F(SimulatedDriverBundleTest, KextloadLoadsAnInstalledDriverAndKextstatListsIt) {
    bundle.install();
    EXPECT_TRUE(bundle.isInstalled());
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
    bundle.setLoadBehaviour({false, "kextload: warning: not loaded\n", 0});
    auto printed = tool("kextload", {"-b", kQXRSCSIDriverBundleIdentifier});
    EXPECT_EQ(printed.output, "kextload: warning: not loaded\n");
    EXPECT_FALSE(host.isDriverLoaded());
    bundle.setLoadBehaviour({false, "", 71});
    EXPECT_EQ(tool("kextload", {"-b", kQXRSCSIDriverBundleIdentifier}).status, 71);
    EXPECT_EQ(tool("kextload", {"-b", "com.example.other"}).status, 1);
    EXPECT_EQ(tool("kextload", {"com.example.other"}).status, 64);
    EXPECT_EQ(bundle.loadRequests(), 4);
}

TEST_F(SimulatedDriverBundleTest, SystemPathsResolveUnderTheHostRoot) {
    SystemPaths::setRoot(host.root());
    bundle.install();
    EXPECT_TRUE(std::filesystem::exists(SystemPaths::resolve(SimulatedDriverBundle::kInstalledPath)));
    EXPECT_EQ(SystemPaths::resolve("/bin/zsh"), "/bin/zsh");
    bundle.uninstall();
    EXPECT_FALSE(std::filesystem::exists(SystemPaths::resolve(SimulatedDriverBundle::kInstalledPath)));
    SystemPaths::setRoot(std::nullopt);
    EXPECT_EQ(SystemPaths::resolve("/Library/Extensions"), "/Library/Extensions");
}

}  // namespace
