/*
 * Runs the simulated `sudo` as a child process with a password on its standard input, and checks
 * that it carries out a driver copy and a driver load, both inside the simulated root. Paths are
 * given as the Mac sees them, and the tests map them under the host's root to look at the result.
 * The copy must come before the load, which needs a bundle at the path it is given.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Process.h"
#include "Simulator/SimulatedDriverBundle.h"
#include "Simulator/SimulatedHost.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The space, the semicolon and the $( ) would be altered by a shell that saw them unquoted, so a
// match shows that the password arrived as it is.
constexpr const char* kPassword = "c0rrect horse; $(battery)";
const std::string kInstalled = "/Library/Extensions/Tarnwick.kext";

// A simulated Mac whose administrator has kPassword, its tools on PATH.
class SudoTest : public testing::Test {
protected:
    SudoTest() {
        for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment.remember(name);
        host.toolState().exportToChildren();
        host.toolState().setAdministratorPassword(kPassword);
    }

    // `input` is all that the child can read, passed on unchanged, so callers add the newline that
    // ends the password.
    static Process::Outcome sudo(std::vector<std::string> arguments, std::string input) {
        return Process::run({"sudo", std::move(arguments), std::move(input), true});
    }
    // relative_path drops the leading slash. Joining an absolute path would discard the root, but
    // this way /Library/Extensions ends up below it.
    fs::path underRoot(const std::string& macPath) const { return host.root() / fs::path(macPath).relative_path(); }

    ScopedEnvironment environment;
    SimulatedHost host;
    SimulatedDriverBundle bundle{host};
    // Empty when the application's resources hold no such bundle, which the first test rules out
    // before using it.
    const std::string driver = Bundle::main()->pathForResource("Tarnwick", "kext").value_or("").string();
};

TEST_F(SudoTest, TheAdministratorsPasswordCopiesUnderTheRootAndLoadsTheCopiedDriver) {
    ASSERT_FALSE(driver.empty()) << "the application's resources hold the driver";
    // The source is a real path on this machine, while the destination is a path on the simulated
    // Mac.
    const auto copy = sudo({"-S", "cp", "-r", driver, "/Library/Extensions/"}, std::string(kPassword) + "\n");
    EXPECT_EQ(copy.status, 0) << copy.output;
    EXPECT_EQ(SimulatedDriverBundle::bundleIdentifier(underRoot(kInstalled)), "com.velmora.driver.QXRSCSIDriver");
    EXPECT_FALSE(fs::exists(kInstalled)) << "this machine's own folders are not touched";

    const auto load = sudo({"-S", "kextload", kInstalled}, std::string(kPassword) + "\n");
    EXPECT_EQ(load.status, 0) << load.output;
    EXPECT_TRUE(host.isDriverLoaded());
    // Runs are recorded in order with their -S, but without the password.
    EXPECT_EQ(host.toolState().sudoRuns(),
              (std::vector<std::vector<std::string>>{{"-S", "cp", "-r", driver, "/Library/Extensions/"},
                                                     {"-S", "kextload", kInstalled}}));
}

TEST_F(SudoTest, AnythingButThePasswordOnTheFirstLineRunsNothing) {
    struct Case {
        std::string input;
        std::string output;
    };
    const std::string refused = "Sorry, try again.\nsudo: 1 incorrect password attempt\n";
    // The first line must match exactly: a trailing space is refused, and so is the right password
    // on the second line. Empty input has no line to compare and gets a message of its own.
    for (const Case& c : {Case{"wrong\n", refused}, Case{"\n", refused}, Case{std::string(kPassword) + " \n", refused},
                          Case{"wrong\n" + std::string(kPassword) + "\n", refused},
                          Case{"", "sudo: no password was provided\n"}}) {
        const auto copy = sudo({"-S", "cp", "-r", driver, "/Library/Extensions/"}, c.input);
        EXPECT_EQ(copy.status, 1) << c.input;
        EXPECT_EQ(copy.output, c.output) << c.input;
    }
    EXPECT_FALSE(fs::exists(underRoot(kInstalled)));
    EXPECT_EQ(sudo({"-S", "kextload", kInstalled}, "wrong\n").status, 1);
    // Zero requests show that the refusal came before the bundle was asked to load anything.
    EXPECT_EQ(bundle.loadRequests(), 0);
}

TEST_F(SudoTest, AnEmptyPasswordIsALineOfItsOwn) {
    host.toolState().setAdministratorPassword("");
    // The bare newline refused in the test above is the right answer here, so an empty line has to
    // be told apart from no line.
    EXPECT_EQ(sudo({"-S", "cp", "-r", driver, "/Library/Extensions/"}, "\n").status, 0);
    EXPECT_TRUE(fs::exists(underRoot(kInstalled)));
    EXPECT_EQ(sudo({"-S", "kextload", kInstalled}, "").status, 1) << "no line at all is no password";
}

TEST_F(SudoTest, OnlyTheCopyAndTheLoadRunAndOnlyWithDashS) {
    // The password is right in all three calls, so each failure comes from the command line
    // itself.
    const std::string line = std::string(kPassword) + "\n";
    const auto withoutS = sudo({"cp", "-r", driver, "/Library/Extensions/"}, line);
    EXPECT_EQ(withoutS.status, 1);
    EXPECT_EQ(withoutS.output, "usage: sudo -S <command> [argument ...]\n");
    const auto other = sudo({"-S", "rm", "-rf", "/Library"}, line);
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.output, "sudo: rm: command not found\n");
    const auto missing = sudo({"-S", "kextload", "/Library/Extensions/Missing.kext"}, line);
    EXPECT_EQ(missing.status, 1);
    // The message gives the path as the caller wrote it, not its place under the root.
    EXPECT_EQ(missing.output, "No kernel extension bundle at /Library/Extensions/Missing.kext.\n");
    EXPECT_FALSE(host.isDriverLoaded());
}

}  // namespace
