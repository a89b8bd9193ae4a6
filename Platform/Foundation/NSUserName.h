#pragma once

#include <string>

// The login name of the user running the program; empty when there is none.
std::string NSUserName();
