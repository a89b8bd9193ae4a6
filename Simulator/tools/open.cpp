// Stand-in for the macOS `open` on the simulated host. It hands nothing to
// the desktop: it records each path or URL it was given in the host's state
// and succeeds when the path (or the file URL's path) exists; any other URL
// counts as opened.
//
//   open "file:///Volumes/BODYCAM/"   open /tmp   open x-apple.systempreferences:...
#include "Simulator/SimulatedToolState.h"

#include <QUrl>

#include <filesystem>
#include <iostream>
#include <string>

namespace {

// The local path a target names, or absent for a URL of another scheme.
std::optional<std::string> localPath(const std::string& target) {
    const QUrl url(QString::fromStdString(target), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return target;
    if (url.isLocalFile()) return url.toLocalFile().toStdString();
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: open <file or URL> ...\n";
        return 1;
    }
    auto state = SimulatedToolState::forTool("open");
    if (!state) return 1;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string target = argv[i];
        auto path = localPath(target);
        std::error_code error;
        if (path && !std::filesystem::exists(*path, error)) {
            std::cerr << "The file " << std::filesystem::absolute(*path).string() << " does not exist.\n";
            status = 1;
            continue;
        }
        state->recordOpened(target);
    }
    return status;
}
