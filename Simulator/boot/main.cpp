// The process entry on this machine: the simulated Mac of the command line
// boots under the platform, with the authorisation window that checks its
// administrator's password for the system, then the application runs on it.
#include "Platform/AppKit/AuthorizationPanel.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/Foundation/ApplicationEntry.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/SimulatedHostSetup.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

int gQuitPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int) {
    const char quit = 0;
    [[maybe_unused]] const ssize_t written = ::write(gQuitPipe[1], &quit, 1);
}

// Ctrl-C or a polite kill ends the application as closing its window does,
// so that the simulated Mac is taken down with it; a second one kills it.
void quitOnSignals() {
    if (::pipe2(gQuitPipe, O_CLOEXEC) != 0) return;
    std::thread([] {
        char quit;
        while (::read(gQuitPipe[0], &quit, 1) < 0 && errno == EINTR) {
        }
        DispatchQueue::main().async([] { NSApplication::shared().terminate(); });
    }).detach();
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// STELVANE_SCREENSHOT=<file.png>: a picture of the whole screen once launching
// is some seconds past, for looking at the application without a display.
void takeScreenshotLater() {
    const char* file = std::getenv("STELVANE_SCREENSHOT");
    if (!file || !*file) return;
    DispatchQueue::main().asyncAfter(5s, [file = std::string(file)] {
        // Once the windows have drawn what the busy start left them to draw.
        QTimer::singleShot(1000, [file] {
            const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file));
            Log::line(saved ? "Screenshot saved to " + file : "Screenshot not saved to " + file);
        });
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    SimulatedHostOptions options;
    try {
        options = SimulatedHostOptions::parse({argv + 1, argv + argc});
        if (options.help) {
            std::cout << SimulatedHostOptions::usage(argv[0]);
            return 0;
        }
    } catch (const std::invalid_argument& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 64;
    }
    MainLoop::adoptCurrentThread();
    // The simulated kernel's log is long; it shows only when asked for.
    Log::setEcho(LogChannel::Kernel, std::getenv("STELVANE_KERNEL_LOG") != nullptr);
    quitOnSignals();
    std::optional<SimulatedHostSetup> mac;
    try {
        mac.emplace(options);
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 1;
    }
    Log::line(mac->summary());
    Authorization::setPrompt(AuthorizationPanel::prompt(
        SimulatedHostOptions::kAdministrator,
        [&mac](const std::string& name, const std::string& password) { return mac->isAdministrator(name, password); }));
    takeScreenshotLater();

    std::vector<char*> applicationArguments{argv[0]};
    for (std::string& argument : options.applicationArguments) applicationArguments.push_back(argument.data());
    applicationArguments.push_back(nullptr);
    return ApplicationEntry(static_cast<int>(applicationArguments.size()) - 1, applicationArguments.data());
}
