/*
 * Pipes one command into another and returns the final output.
 */
#include "Stelvane_Body/Shell/ProcessInOut.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessPipeline.h"

std::string processInOut(const std::vector<std::string>& argsIn, const std::vector<std::string>& argsOut) {
    // env looks programs up in PATH, so callers can pass bare names such as kextstat.
    auto outcome = ProcessPipeline::run({"/usr/bin/env", argsIn}, {"/usr/bin/env", argsOut});
    if (!outcome.launched) {
        Log::line("processInOut(argsIn:argsOut:) error:");
        Log::line(outcome.error);
        return {};
    }
    return std::move(outcome.output);
}
