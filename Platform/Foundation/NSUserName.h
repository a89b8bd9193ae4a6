#pragma once

#include <string>

// The login name of the user running the program, as ProcessInfo gives it.
std::string NSUserName();
