#include "Platform/Foundation/ProcessPipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sys/wait.h>

namespace {

using Command = ProcessPipeline::Command;

std::size_t openDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

// Each run leaves no descriptor open and no child behind, whatever happened.
class ProcessPipelineTest : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(openDescriptors(), descriptorsBefore);
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left behind";
    }
    const std::size_t descriptorsBefore = openDescriptors();
};

TEST_F(ProcessPipelineTest, PipesTheFirstsOutputIntoTheSecond) {
    struct Case {
        Command first;
        Command second;
        std::string output;
    };
    const Case cases[] = {
        {{"printf", {"Model Name: MacBook Pro\nHardware UUID: 1234\n"}}, {"grep", {"UUID"}}, "Hardware UUID: 1234\n"},
        {{"printf", {"no match\n"}}, {"grep", {"UUID"}}, ""},
        // More than a pipe holds, both ways.
        {{"head", {"-c", "3000000", "/dev/zero"}}, {"wc", {"-c"}}, "3000000\n"},
        {{"head", {"-c", "3000000", "/dev/zero"}}, {"cat", {}}, std::string(3000000, '\0')},
        // A reader that stops early ends an endless writer, as in a shell.
        {{"yes", {}}, {"head", {"-n", "2"}}, "y\ny\n"},
        {{"/usr/bin/env", {"printf", "%s|", "a b; $(x)"}}, {"/usr/bin/env", {"cat"}}, "a b; $(x)|"},
    };
    for (const Case& c : cases) {
        const auto outcome = ProcessPipeline::run(c.first, c.second);
        EXPECT_TRUE(outcome.launched) << c.first.executable << " | " << c.second.executable;
        EXPECT_TRUE(outcome.error.empty());
        EXPECT_EQ(outcome.output, c.output) << c.first.executable << " | " << c.second.executable;
    }
}

TEST_F(ProcessPipelineTest, AProgramThatCannotStartIsReportedAndNothingIsLeft) {
    struct Case {
        Command first;
        Command second;
        std::string error;
    };
    const Case cases[] = {
        {{"/nonexistent/first", {}}, {"cat", {}}, "cannot start /nonexistent/first: No such file or directory"},
        // The first is already writing when the second fails; it must still end and be reaped.
        {{"yes", {}}, {"no-such-program-here", {}}, "cannot start no-such-program-here: No such file or directory"},
    };
    for (const Case& c : cases) {
        const auto outcome = ProcessPipeline::run(c.first, c.second);
        EXPECT_FALSE(outcome.launched);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.output, "");
    }
}

}  // namespace
