/*
 * Joins an updater to the user interface it reports to. The shorter constructor builds the
 * standard windows and hands over to the longer one, which accepts another interface.
 */
#include "Platform/Updater/SPUStandardUpdaterController.h"

#include "Platform/Updater/SPUStandardUserDriver.h"

SPUStandardUpdaterController::SPUStandardUpdaterController(bool startingUpdater, SPUUpdaterDelegate* updaterDelegate,
                                                           SPUHostBundle host)
    : SPUStandardUpdaterController(startingUpdater, updaterDelegate, host,
                                   std::make_unique<SPUStandardUserDriver>(host)) {}

// userDriver_ is declared before updater_, so it exists when the updater takes its reference and
// is destroyed after it.
SPUStandardUpdaterController::SPUStandardUpdaterController(bool startingUpdater, SPUUpdaterDelegate* updaterDelegate,
                                                           SPUHostBundle host,
                                                           std::unique_ptr<SPUUserDriver> userDriver)
    : userDriver_(std::move(userDriver)), updater_(std::move(host), *userDriver_, updaterDelegate) {
    if (startingUpdater) updater_.startUpdater();
}
