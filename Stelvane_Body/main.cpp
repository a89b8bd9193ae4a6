// The program entry, and the glue that runs the application here: the
// simulated Mac of the command line under the platform, and the authorisation
// window that checks its administrator's password for the system.
#include "Platform/AppKit/AuthorizationPanel.h"
#include "Platform/AppKit/NSApplicationMain.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Simulator/SimulatedHostSetup.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/MainStoryboard.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

using namespace std::chrono_literals;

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

// The registered cameras, written whenever they change, for the person
// watching the simulated cameras arrive.
void logRegisteredCameras() {
    static std::string last;
    NotificationCenter::defaultCenter().addObserver(&last, notification::statusDidGet, [](const Notification&) {
        std::string text = SNBSD2DevicePar().read([](const DeviceParameterMap& records) {
            std::string listed;
            for (const auto& [key, record] : records) {
                listed += " " + record->ModelName.value_or("?") + " " + record->FWVersion.value_or("?") + " (" + key + ")";
            }
            return listed.empty() ? std::string(" none") : listed;
        });
        if (text == last) return;
        last = text;
        Log::line("Registered cameras:" + text);
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    SimulatedHostOptions options;
    try {
        options = SimulatedHostOptions::parse({argv + 1, argv + argc});
    } catch (const std::invalid_argument& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 64;
    }
    if (options.help) {
        std::cout << SimulatedHostOptions::usage(argv[0]);
        return 0;
    }
    MainLoop::adoptCurrentThread();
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
    MainStoryboard::registerScenes(NSStoryboard::storyboardWithName("Main"));
    logRegisteredCameras();
    takeScreenshotLater();

    std::vector<char*> applicationArguments{argv[0]};
    for (std::string& argument : options.applicationArguments) applicationArguments.push_back(argument.data());
    applicationArguments.push_back(nullptr);
    NSApplicationMain(static_cast<int>(applicationArguments.size()) - 1, applicationArguments.data());
    return 0;
}
