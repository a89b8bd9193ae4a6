// The process entry on this machine: the simulated Mac of the command line
// boots under the platform, with the authorisation window that checks its
// administrator's password for the system, then the application runs on it.
#include "Platform/AppKit/AuthorizationPanel.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/WindowDump.h"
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
#include <functional>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The write end of each signal's pipe, for its handler.
int gSignalPipes[NSIG];

extern "C" void onSignal(int signal) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipes[signal], &byte, 1);
}

// Runs `work` on the main queue each time one of the signals comes. The
// handler only writes a byte into a pipe, which a thread of its own reads.
void onSignals(std::initializer_list<int> caught, int flags, std::function<void()> work) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    std::thread([in = pipe[0], work = std::move(work)] {
        char byte;
        for (;;) {
            const ssize_t got = ::read(in, &byte, 1);
            if (got > 0) DispatchQueue::main().async(work);
            else if (got == 0 || errno != EINTR) return;
        }
    }).detach();
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = flags;
    for (int signal : caught) {
        gSignalPipes[signal] = pipe[1];
        sigaction(signal, &action, nullptr);
    }
}

// Ctrl-C or a polite kill ends the application as closing its window does,
// so that the simulated Mac is taken down with it; a second one kills it.
void quitOnSignals() {
    onSignals({SIGINT, SIGTERM, SIGHUP}, SA_RESETHAND, [] { NSApplication::shared().terminate(); });
}

// STELVANE_WINDOW_DUMP=<file.json>: the tree of every visible window, written
// STELVANE_WINDOW_DUMP_AFTER seconds after launch (5 unless given) and again
// whenever the process gets SIGUSR1.
void takeWindowDumps() {
    const char* file = std::getenv("STELVANE_WINDOW_DUMP");
    if (!file || !*file) return;
    double after = 5;
    if (const char* given = std::getenv("STELVANE_WINDOW_DUMP_AFTER")) {
        char* end = nullptr;
        const double seconds = std::strtod(given, &end);
        if (end != given && *end == 0 && seconds >= 0 && seconds < 86400) after = seconds;
        else Log::line(std::string("STELVANE_WINDOW_DUMP_AFTER is not a number of seconds: ") + given);
    }
    auto dump = [file = std::string(file)] {
        Log::line(WindowDump::writeTo(file) ? "Window dump written to " + file : "Window dump not written to " + file);
    };
    DispatchQueue::main().asyncAfter(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(after)), dump);
    onSignals({SIGUSR1}, SA_RESTART, dump);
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
    takeWindowDumps();
    // kill -USR2: the person brings every camera in webcam mode back as a disk.
    onSignals({SIGUSR2}, SA_RESTART, [&mac] { mac->recoverFromWebcamMode(); });

    std::vector<char*> applicationArguments{argv[0]};
    for (std::string& argument : options.applicationArguments) applicationArguments.push_back(argument.data());
    applicationArguments.push_back(nullptr);
    return ApplicationEntry(static_cast<int>(applicationArguments.size()) - 1, applicationArguments.data());
}
