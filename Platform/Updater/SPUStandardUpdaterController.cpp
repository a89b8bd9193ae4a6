#include "Platform/Updater/SPUStandardUpdaterController.h"

SPUStandardUpdaterController::SPUStandardUpdaterController(bool startingUpdater, SPUUpdaterDelegate* updaterDelegate,
                                                           SPUHostBundle host,
                                                           std::unique_ptr<SPUUserDriver> userDriver)
    : userDriver_(std::move(userDriver)), updater_(std::move(host), *userDriver_, updaterDelegate) {
    if (startingUpdater) updater_.startUpdater();
}
