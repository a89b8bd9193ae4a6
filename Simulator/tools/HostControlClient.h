#pragma once

#include "Simulator/SimulatedDriverBundle.h"
#include "Simulator/SimulatedToolState.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// For the stand-in programs that ask the running simulated host: sends one
// request line, prints the answer's output and returns its exit status.
inline int askHost(const std::string& tool, const std::string& request) {
    auto state = SimulatedToolState::forTool(tool);
    if (!state) return 1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto path = (state->folder() / SimulatedDriverBundle::kSocketName).string();
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::cerr << tool << ": the simulated host does not answer\n";
        return 1;
    }
    const std::string line = request + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    auto newline = answer.find('\n');
    if (newline == std::string::npos) return 1;
    std::cout << answer.substr(newline + 1) << std::flush;
    return std::atoi(answer.substr(0, newline).c_str());
}
