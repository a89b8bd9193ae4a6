/*
 * Runs real shell commands through the small part of AppleScript that is understood here. For
 * administrator scripts a prompt callback stands between the script and the shell: its answer
 * decides whether the command runs or an error number comes back. Other scripts are already turned
 * down by create().
 */
#include "Platform/Foundation/Authorization.h"
#include "Platform/Foundation/NSAppleScript.h"

#include <gtest/gtest.h>

namespace {

using Answer = Authorization::Answer;

struct AdminScriptCase {
    Answer answer;
    std::string command;
    std::optional<std::string> result;
    int errorNumber;
};

TEST(NSAppleScript, AdministratorScriptFollowsTheAuthorisation) {
    const AdminScriptCase cases[] = {
        {Answer::Granted, "echo loaded", "loaded", 0},
        {Answer::Granted, "true", "", 0},
        {Answer::Granted, "echo no >&2; exit 5", std::nullopt, 5},
        {Answer::Cancelled, "echo loaded", std::nullopt, -128},
        {Answer::Failed, "echo loaded", std::nullopt, -60005},
    };
    for (const auto& c : cases) {
        std::string asked;
        // The callback refers to variables of this iteration, so each pass must install its own.
        Authorization::setPrompt([&](const std::string& command) {
            asked = command;
            return c.answer;
        });
        auto script = NSAppleScript::create("do shell script \"" + c.command + "\" with administrator privileges");
        ASSERT_TRUE(script);
        NSAppleScript::Error error;
        // A successful result loses the final newline of echo, and a failing command hands its
        // exit status on as the error number.
        auto result = script->executeAndReturnError(&error);
        EXPECT_EQ(asked, c.command);
        EXPECT_EQ(result.has_value(), c.result.has_value()) << c.command;
        if (result) EXPECT_EQ(result->stringValue, c.result);
        else EXPECT_EQ(error.number, c.errorNumber);
    }
    // Drops the last callback, whose variables are gone. Without a prompt, the script ends like a
    // cancelled one.
    Authorization::setPrompt(nullptr);
    NSAppleScript::Error error;
    EXPECT_FALSE(NSAppleScript::create("do shell script \"true\" with administrator privileges")->executeAndReturnError(&error));
    EXPECT_EQ(error.number, -128);
}

TEST(NSAppleScript, OnlyShellScriptsAreUnderstood) {
    EXPECT_FALSE(NSAppleScript::create("tell application \"Finder\" to quit"));
    EXPECT_FALSE(NSAppleScript::create("do shell script \"unterminated"));
    EXPECT_FALSE(NSAppleScript::create("do shell script \"true\" with something else"));
    // The script's escapes are undone once, so the shell gets "a\b" in double quotes and prints it
    // unchanged.
    auto plain = NSAppleScript::create(R"(do shell script "printf '%s' \"a\\b\"")");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->executeAndReturnError(nullptr)->stringValue, "a\\b");
}

}  // namespace
