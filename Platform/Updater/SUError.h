#pragma once

#include <string>

// Why an update step failed, in words a person can act on.
struct SUError {
    std::string localizedDescription;
};
