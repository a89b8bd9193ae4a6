#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the arguments as a command of the administrator: `sudo -S` followed by
// them as its argument vector (no shell), the password and one line feed on
// its standard input, its output read and dropped. Gives the exit status;
// Shell::kNotStarted when sudo cannot be started. The password goes nowhere
// else: not into an argument, not into a log.
std::int32_t runWithSudo(const std::vector<std::string>& arguments, const std::string& password);
