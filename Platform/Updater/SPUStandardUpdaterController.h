#pragma once

#include "Platform/Updater/SPUHostBundle.h"
#include "Platform/Updater/SPUUpdater.h"
#include "Platform/Updater/SPUUpdaterDelegate.h"
#include "Platform/Updater/SPUUserDriver.h"

#include <memory>

// Owns an updater and the user interface it drives: the updater's own windows
// (SPUStandardUserDriver), or another interface.
class SPUStandardUpdaterController {
public:
    SPUStandardUpdaterController(bool startingUpdater, SPUUpdaterDelegate* updaterDelegate, SPUHostBundle host);
    SPUStandardUpdaterController(bool startingUpdater, SPUUpdaterDelegate* updaterDelegate, SPUHostBundle host,
                                 std::unique_ptr<SPUUserDriver> userDriver);
    SPUStandardUpdaterController(const SPUStandardUpdaterController&) = delete;
    SPUStandardUpdaterController& operator=(const SPUStandardUpdaterController&) = delete;

    SPUUpdater& updater() { return updater_; }
    // The "Check for Updates" menu action.
    void checkForUpdates() { updater_.checkForUpdates(); }

private:
    std::unique_ptr<SPUUserDriver> userDriver_;
    SPUUpdater updater_;
};
