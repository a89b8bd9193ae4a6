/*
 * Runs a program, logs the command and returns its decoded output with its status; the one-string
 * form goes through the other with zsh as the program.
 */
#include "Stelvane_Body/Device/Shell.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/UnicodeText.h"

namespace Shell {

Result run(const std::string& commandLine) { return run("/bin/zsh", {"-c", commandLine}); }

Result run(const std::string& program, const std::vector<std::string>& arguments) {
    std::string sent = program;
    // Joined for the log alone: the process gets the vector, so an argument with spaces stays one.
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
    return {UnicodeText::decodeUTF8(outcome.output), outcome.status};
}

}  // namespace Shell
