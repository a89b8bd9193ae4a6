/*
 * Parses a script once in create() and runs its command through zsh in executeAndReturnError().
 * Only an exact form is accepted: the prefix, a quoted command that is not empty, then nothing or
 * the administrator suffix. For the suffix form, authorisation is asked before the process starts,
 * and a refusal ends the call without running anything.
 */
#include "Platform/Foundation/NSAppleScript.h"

#include "Platform/Foundation/Authorization.h"
#include "Platform/Foundation/Process.h"

namespace {

constexpr std::string_view kPrefix = "do shell script \"";
constexpr std::string_view kAdministrator = " with administrator privileges";

// The quoted command with its \" and \\ escapes resolved, and what follows it.
std::optional<std::pair<std::string, std::string_view>> parseQuoted(std::string_view text) {
    std::string command;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The first unescaped quote ends the command. The view returned with it points into the
        // caller's text and is valid only as long as that is.
        if (c == '"') return std::pair{command, text.substr(i + 1)};
        if (c == '\\') {
            // A backslash takes the next character literally, so \" adds a quote without ending
            // the command; one at the very end leaves nothing to take and fails the parse.
            if (++i == text.size()) return std::nullopt;
            c = text[i];
        }
        command += c;
    }
    return std::nullopt;
}

void setError(NSAppleScript::Error* error, int number, std::string message) {
    // Callers may pass null when they do not want the details.
    if (error) *error = {number, std::move(message)};
}

}  // namespace

std::unique_ptr<NSAppleScript> NSAppleScript::create(const std::string& source) {
    std::string_view text(source);
    if (!text.starts_with(kPrefix)) return nullptr;
    auto parsed = parseQuoted(text.substr(kPrefix.size()));
    if (!parsed || parsed->first.empty()) return nullptr;
    auto [command, rest] = *parsed;
    // The rest must match to the character: even one trailing space makes create() return null.
    if (rest != kAdministrator && !rest.empty()) return nullptr;
    return std::unique_ptr<NSAppleScript>(new NSAppleScript(command, !rest.empty()));
}

std::optional<NSAppleScript::Descriptor> NSAppleScript::executeAndReturnError(Error* error) const {
    if (asAdministrator_) {
        switch (Authorization::ask(command_)) {
            case Authorization::Answer::Granted: break;
            case Authorization::Answer::Cancelled: setError(error, -128, "User canceled."); return std::nullopt;
            case Authorization::Answer::Failed: setError(error, -60005, "The administrator user name or password was incorrect."); return std::nullopt;
        }
    }
    // The whole command is one argument to -c, so the shell itself splits words and handles pipes
    // and quotes.
    auto outcome = Process::run({"/bin/zsh", {"-c", command_}});
    if (!outcome.launched) {
        setError(error, -1, "The shell could not be started.");
        return std::nullopt;
    }
    if (outcome.status != 0) {
        // The exit status serves as the error number, and what the command wrote to standard error
        // as the message.
        setError(error, outcome.status, outcome.errorOutput);
        return std::nullopt;
    }
    std::string result = outcome.output;
    // Only one line break goes: "a\n\n" becomes "a\n".
    if (!result.empty() && result.back() == '\n') result.pop_back();
    return Descriptor{result};
}
