/*
 * Runs real commands through both forms of Shell::run, a line for the shell and a program with its
 * argument list, and compares the text and status that come back. The later tests cover output
 * larger than a pipe holds, arguments full of shell syntax, and programs that do not exist.
 */
#include "Stelvane_Body/Device/Shell.h"

#include "Platform/Foundation/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Case {
    const char* name;
    Shell::Result (*run)();
    std::string output;
    std::int32_t status;
};

TEST(Shell, CapturesOutputAndErrorsInOnePipeWithTheStatus) {
    // A program ended by signal 9 reports 128 + 9 = 137. The lone byte 0xFF is not valid UTF-8 and
    // comes back as the three bytes of U+FFFD, with the "ok" after it intact.
    const Case cases[] = {
        {"fixed line, errors only", [] { return Shell::run("print -u2 no such volume; exit 3"); },
         "no such volume\n", 3},
        {"program, errors only", [] { return Shell::run("sh", {"-c", "echo failed >&2; exit 1"}); },
         "failed\n", 1},
        {"both streams in order", [] { return Shell::run("echo out; print -u2 err; echo done"); },
         "out\nerr\ndone\n", 0},
        {"killed program", [] { return Shell::run("kill -9 $$"); }, "", 128 + 9},
        {"bytes that are not UTF-8", [] { return Shell::run("printf", {"\\377ok"}); },
         "\xEF\xBF\xBDok", 0},
    };
    for (const auto& c : cases) {
        auto result = c.run();
        EXPECT_EQ(result.output, c.output) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

TEST(Shell, ReadsLargeOutputToTheEnd) {
    // A megabyte overfills a pipe, so a reader that waited for the exit first would block for
    // good. These bytes are all NUL, so the size also shows that the text is not cut at the first
    // one.
    auto result = Shell::run("head", {"-c", "1048576", "/dev/zero"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.size(), 1048576u);
    auto viaShell = Shell::run("head -c 1048576 /dev/zero | tr '\\0' x");
    EXPECT_EQ(viaShell.output.size(), 1048576u);
}

TEST(Shell, ArgumentArrivesWholeAndIsLoggedAsPlainText) {
    const auto marker = std::filesystem::temp_directory_path() / "shell-test-injected";
    // A file left by an earlier run would fail the check below.
    std::filesystem::remove(marker);
    const std::string hostile = "My Cam; $(touch " + marker.string() + ") 'q' \"d\" %s %n";
    LogCapture system(LogChannel::System);

    auto result = Shell::run("printf", {"[%s]", hostile});

    EXPECT_EQ(result.output, "[" + hostile + "]");
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The log joins the program and its arguments with spaces, and %s and %n stay as written.
    EXPECT_EQ(system.entries().front(), "CMD Send: printf [%s] " + hostile);
}

TEST(Shell, ProgramThatCannotStartGivesEmptyOutputAndFailure) {
    for (const char* program : {"/nonexistent/diskutil", "no-such-tool-anywhere", ""}) {
        auto result = Shell::run(program, {"mount", "/dev/disk4s1"});
        EXPECT_EQ(result.output, "") << program;
        EXPECT_EQ(result.status, Shell::kNotStarted) << program;
    }
}

}  // namespace
