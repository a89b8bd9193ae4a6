#pragma once

#include <string>
#include <vector>

// Runs two programs joined by a pipe, as "first | second" would without a
// shell: the first's standard output goes into the second's standard input,
// the second's output comes back. Standard input of the first and standard
// error of both are this process's own. Both children are reaped and every
// pipe end is closed, whatever fails.
class ProcessPipeline {
public:
    struct Command {
        std::string executable;  // a path, or a name looked up on PATH
        std::vector<std::string> arguments;
    };

    struct Outcome {
        bool launched = false;  // both programs started
        std::string error;      // why one could not start
        std::string output;     // what the second wrote to its standard output
    };

    // The second is not started when the first cannot be.
    static Outcome run(const Command& first, const Command& second);
};
