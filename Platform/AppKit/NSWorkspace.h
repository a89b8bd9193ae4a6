#pragma once

#include <string>

// Hands files and URLs to the system's default handlers.
class NSWorkspace {
public:
    static NSWorkspace& sharedWorkspace();

    // Runs `open` with the URL (the system's program, found on PATH); true when it succeeded.
    bool openURL(const std::string& url);

private:
    NSWorkspace() = default;
};
