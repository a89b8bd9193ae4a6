#pragma once

#include <string>
#include <vector>

// Runs "/usr/bin/env argsIn..." into "/usr/bin/env argsOut..." (no shell) and
// returns what the second wrote to its standard output; nothing when either
// could not be started, which it reports on the console.
std::string processInOut(const std::vector<std::string>& argsIn, const std::vector<std::string>& argsOut);
