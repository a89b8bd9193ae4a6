/*
 * Carries the application through launching and quitting, and sends the menu's update check on to
 * the updater. The updater controller is created first and stored in AutoUpdateManager, where the
 * later check looks it up. Crash reporting, the USB watcher, the usage service and the first usage
 * events follow once launching has finished.
 */
#include "Stelvane_Body/Shell/AppDelegate.h"

#include "Platform/CrashReporting/CrashReporter.h"
#include "Platform/CrashReporting/UsageCrashService.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Updater/SPUStandardUpdaterController.h"
#include "Stelvane_Body/Device/USBWatcher.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/SettingsFile.h"
#include "Stelvane_Body/Update/AutoUpdateManager.h"

namespace {

using namespace std::chrono_literals;

std::string appSecret() {
    return SettingsFile::value(AppConfiguration::settingsFile(),
                               {AppDelegate::kAppSecretSetting, AppDelegate::kAppSecretVariable}, "AppDelegate");
}

// The user's region as the Traditional Chinese locale names it, whatever the user's language.
void sendUserRegion() {
    // Without a region, or without a name for it in this locale, no event is sent.
    const auto region = Locale::current().regionCode();
    if (!region) return;
    if (const auto name = Locale("zh-Hant").localizedRegionName(*region)) {
        Google4Analytics::sendEvent("User_Region", {{"action", *name}});
    }
}

}  // namespace

void AppDelegate::applicationWillFinishLaunching(const Notification&) {
    AutoUpdateManager& manager = AutoUpdateManager::shared();
    manager.setUpdaterController(std::make_shared<SPUStandardUpdaterController>(true, &manager, manager.hostBundle()));
}

void AppDelegate::applicationDidFinishLaunching(const Notification&) {
    CrashReporter::configure();
    Clock::shared().sleepFor(500ms);
    usbWatcher();
    UsageCrashService::start(appSecret(), {UsageCrashService::Service::Analytics, UsageCrashService::Service::Crashes});
    sendUserRegion();
    // The one-argument form sends the Mac's model, chip and system version and does not read the
    // name it is given.
    Google4Analytics::sendEvent("User_Mac_Model");
}

void AppDelegate::applicationWillTerminate(const Notification&) { Log::line("terminate"); }

void AppDelegate::checkForSoftwareUpdate() {
    // Before the controller exists the request is dropped without a message.
    if (const auto& controller = AutoUpdateManager::shared().updaterController()) controller->checkForUpdates();
}
