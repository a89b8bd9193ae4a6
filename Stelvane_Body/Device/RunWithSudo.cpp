#include "Stelvane_Body/Device/RunWithSudo.h"

#include "Platform/Foundation/Process.h"
#include "Stelvane_Body/Device/Shell.h"

// The system's sudo, found on PATH as every command-line tool of the system is.
std::int32_t runWithSudo(const std::vector<std::string>& arguments, const std::string& password) {
    Process::Options options;
    options.executable = "sudo";
    options.arguments = {"-S"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.standardInput = password + "\n";
    options.errorsIntoOutput = true;
    const auto outcome = Process::run(options);
    return outcome.launched ? outcome.status : Shell::kNotStarted;
}
