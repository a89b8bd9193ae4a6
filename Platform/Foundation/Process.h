#pragma once

#include <string>
#include <vector>

// Runs a program with an argument list (never through a shell), feeds it its
// standard input, reads its output to the end and reaps it.
class Process {
public:
    struct Options {
        std::string executable;  // a path, or a name looked up on PATH
        std::vector<std::string> arguments;
        std::string standardInput;
        bool errorsIntoOutput = false;  // one pipe for both, in the order written
    };

    struct Outcome {
        bool launched = false;
        int status = -1;  // the exit code; 128 + the signal when killed
        std::string output;
        std::string errorOutput;
    };

    static Outcome run(const Options& options);
};
