// The program entry: the storyboard "Main", then the platform's application main.
#include "Platform/AppKit/NSApplicationMain.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/Foundation/ApplicationEntry.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/ApplicationServices.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Shell/MainStoryboard.h"

namespace {

// The registered cameras, written whenever they change, for the person
// watching cameras arrive.
void logRegisteredCameras() {
    // Static because the observer outlives this call: its address identifies the observer, and its
    // text is what the next notification is compared with.
    static std::string last;
    NotificationCenter::defaultCenter().addObserver(&last, notification::statusDidGet, [](const Notification&) {
        // The list is built inside read and returned as a string of its own, so no record is
        // touched after read ends.
        std::string text = SNBSD2DevicePar().read([](const DeviceParameterMap& records) {
            std::string listed;
            for (const auto& [key, record] : records) {
                listed += " " + record->ModelName.value_or("?") + " " + record->FWVersion.value_or("?") + " (" + key + ")";
            }
            return listed.empty() ? std::string(" none") : listed;
        });
        // Repeats of the same list are dropped. Since last starts empty and no cameras gives "
        // none", a first notification without cameras still writes a line.
        if (text == last) return;
        last = text;
        Log::line("Registered cameras:" + text);
    });
}

}  // namespace

int ApplicationEntry(int argc, char* argv[]) {
    ApplicationServices::install();
    AssetCatalog::registerAssets();
    MainStoryboard::registerScenes(NSStoryboard::storyboardWithName("Main"));
    // Must come before NSApplicationMain, which runs the event loop: an observer added after it
    // would miss the cameras registered meanwhile.
    logRegisteredCameras();
    NSApplicationMain(argc, argv);
    return 0;
}
