/*
 * Opens a URL by running `open` with the URL as its one argument, and logs failures.
 */
#include "Platform/AppKit/NSWorkspace.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Process.h"

NSWorkspace& NSWorkspace::sharedWorkspace() {
    static NSWorkspace workspace;
    return workspace;
}

bool NSWorkspace::openURL(const std::string& url) {
    const auto outcome = Process::run({.executable = "open", .arguments = {url}});
    // The exit status counts only if the program started.
    if (!outcome.launched || outcome.status != 0) Log::line("open did not open " + url);
    return outcome.launched && outcome.status == 0;
}
