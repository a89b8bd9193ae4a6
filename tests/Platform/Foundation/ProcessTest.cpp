/*
 * Starts real programs and checks what comes back: output, error output, exit status and whether
 * the program could start at all.
 */
#include "Platform/Foundation/Process.h"

#include <gtest/gtest.h>

namespace {

TEST(Process, ReturnsOutputErrorsAndStatus) {
    auto outcome = Process::run({"/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}});
    EXPECT_TRUE(outcome.launched);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.output, "out\n");
    EXPECT_EQ(outcome.errorOutput, "err\n");

    // The last field sends the error output into the normal output.
    auto merged = Process::run({"/bin/sh", {"-c", "echo only-errors >&2"}, "", true});
    EXPECT_EQ(merged.output, "only-errors\n");
    EXPECT_EQ(merged.status, 0);
}

TEST(Process, ArgumentsArriveWholeAndUninterpreted) {
    // No shell is involved, so quotes and substitutions are plain text, and even the empty
    // argument arrives as its own "|".
    const std::string hostile = "a b; $(touch /tmp/never) 'q' \"d\" `x`";
    auto outcome = Process::run({"printf", {"%s|", hostile, ""}});
    EXPECT_EQ(outcome.output, hostile + "||");
}

TEST(Process, LargeOutputAndInputDoNotStall) {
    // 1 MiB is more than a pipe usually holds, so input and output must be served side by side.
    const std::string input(1 << 20, 'x');
    auto outcome = Process::run({"cat", {}, input});
    EXPECT_EQ(outcome.output.size(), input.size());
    auto big = Process::run({"head", {"-c", "3000000", "/dev/zero"}});
    EXPECT_EQ(big.output.size(), 3000000u);
}

TEST(Process, ChildrenGetDefaultSignalHandling) {
    // yes should die quietly of SIGPIPE; if the signal were ignored, its write error would land in
    // the merged output.
    auto outcome = Process::run({"/bin/sh", {"-c", "yes | head -c 4"}, "", true});
    EXPECT_EQ(outcome.output, "y\ny\n");
}

TEST(Process, ProgramThatCannotStartIsReportedNotThrown) {
    auto outcome = Process::run({"/nonexistent/program", {"x"}});
    EXPECT_FALSE(outcome.launched);
    EXPECT_NE(outcome.status, 0);
    EXPECT_TRUE(outcome.output.empty());
}

}  // namespace
