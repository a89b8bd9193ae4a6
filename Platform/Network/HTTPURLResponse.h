#pragma once

#include "Platform/Network/URL.h"

// What a server answered, whatever the status.
struct HTTPURLResponse {
    URL url;  // where the answer came from, after redirects
    int statusCode = 0;
};
