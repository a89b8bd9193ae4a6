#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starting and reaping one child. The child gets the given descriptors as its
// standard input, output and error (-1 keeps ours), default signal handling
// and no blocked signal, whatever this process has set for itself.
class ChildProcess {
public:
    struct Descriptors {
        int input = -1;
        int output = -1;
        int error = -1;
    };

    // The error number, 0 when it started. `executable` is a path or a name on PATH.
    static int spawn(const std::string& executable, const std::vector<std::string>& arguments,
                     Descriptors descriptors, pid_t& pid);
    // The exit code, or 128 + the signal that ended it.
    static int reap(pid_t pid);
};
