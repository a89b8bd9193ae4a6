#include "Stelvane_Body/Device/Shell.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Process.h"

#include <unicode/unistr.h>

namespace {

std::string validUtf8(const std::string& bytes) {
    std::string text;
    icu::UnicodeString::fromUTF8(bytes).toUTF8String(text);
    return text;
}

}  // namespace

namespace Shell {

Result run(const std::string& commandLine) { return run("/bin/zsh", {"-c", commandLine}); }

Result run(const std::string& program, const std::vector<std::string>& arguments) {
    std::string sent = program;
    for (const auto& argument : arguments) sent += " " + argument;

    Log::system("CMD Send: " + sent);
    Process::Options options;
    options.executable = program;
    options.arguments = arguments;
    options.errorsIntoOutput = true;
    auto outcome = Process::run(options);
    if (!outcome.launched) {
        Log::system("Could not start " + program);
        return {"", kNotStarted};
    }
    return {validUtf8(outcome.output), outcome.status};
}

}  // namespace Shell
