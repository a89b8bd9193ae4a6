#include "Stelvane_Body/Device/RunWithSudo.h"

#include "Platform/Foundation/LogCapture.h"
#include "Stelvane_Body/Device/Shell.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A `sudo` first on PATH that keeps its arguments, one a line, and its input
// byte for byte, prints on both streams and ends with status 3.
class RunWithSudoTest : public testing::Test {
protected:
    RunWithSudoTest() {
        folder.write("sudo",
                     "#!/bin/sh\n"
                     "printf '%s\\n' \"$@\" > \"$0.argv\"\n"
                     "cat > \"$0.stdin\"\n"
                     "echo '[sudo] password:'; echo 'Sorry, try again.' >&2\n"
                     "exit 3\n");
        // The script must be executable to be started through PATH.
        fs::permissions(folder.path() / "sudo", fs::perms::owner_all);
        // The former PATH stays behind the folder because the script itself needs cat.
        environment.set("PATH", folder.path().string() + ":" + std::getenv("PATH"));
    }

    // The script stores next to itself, as sudo.argv and sudo.stdin. A file that was not written
    // reads as an empty string.
    std::string kept(const char* what) const {
        std::ifstream in(folder.path() / (std::string("sudo.") + what), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TemporaryFolder folder;
    ScopedEnvironment environment;
};

TEST_F(RunWithSudoTest, ArgumentsFollowDashSAndThePasswordIsTheOneLineOfInput) {
    struct Case {
        std::vector<std::string> arguments;
        std::string password;
        std::string argv;
        std::string input;
    };
    // A shell that expanded this argument would create the file that the check after the loop
    // looks for.
    const std::string injected = "$(touch " + (folder.path() / "injected").string() + "); 'q'";
    const Case cases[] = {
        {{"cp", "-r", "/Apps/My Tool/Tarnwick.kext", "/Library/Extensions/"}, "s3cret",
         "-S\ncp\n-r\n/Apps/My Tool/Tarnwick.kext\n/Library/Extensions/\n", "s3cret\n"},
        {{"kextload", "/Library/Extensions/Tarnwick.kext"}, "", "-S\nkextload\n/Library/Extensions/Tarnwick.kext\n", "\n"},
        {{"kextload", injected}, "pass word; $(touch injected) \"x\"", "-S\nkextload\n" + injected + "\n",
         "pass word; $(touch injected) \"x\"\n"},
    };
    // Each run overwrites the stored files, so they are compared before the next call.
    for (const Case& c : cases) {
        LogCapture console(LogChannel::Console);
        LogCapture system(LogChannel::System);
        EXPECT_EQ(runWithSudo(c.arguments, c.password), 3);
        EXPECT_EQ(kept("argv"), c.argv);
        EXPECT_EQ(kept("stdin"), c.input);
        EXPECT_TRUE(console.entries().empty()) << "what sudo printed is dropped";
        EXPECT_TRUE(system.entries().empty()) << "and nothing is logged";
    }
    EXPECT_FALSE(fs::exists(folder.path() / "injected")) << "no shell saw the arguments";
}

TEST_F(RunWithSudoTest, NoSudoToStartIsAFailure) {
    // This folder is never created, so neither the script nor the system's sudo is found.
    environment.set("PATH", (folder.path() / "empty").string());
    EXPECT_EQ(runWithSudo({"kextload", "/Library/Extensions/Tarnwick.kext"}, "s3cret"), Shell::kNotStarted);
}

}  // namespace
