#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the few command-line tools the application needs and hands back what
// they printed (standard output and standard error together) and their status.
namespace Shell {

struct Result {
    std::string output;  // UTF-8; bytes that are not are replaced by U+FFFD
    std::int32_t status = 0;  // exit status; 128 + the signal for a killed program
};

// Status of a program that could not be started.
inline constexpr std::int32_t kNotStarted = 127;

// A fixed command line, through "/bin/zsh -c". Outside text never goes in here.
Result run(const std::string& commandLine);

// A program looked up on PATH, started directly with exactly these arguments.
Result run(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace Shell
