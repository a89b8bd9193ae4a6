/*
 * Plain forwarding with no state of its own, so how long a call blocks and what it may do on the
 * main thread is decided by the FirmwareManager method behind it.
 */
#include "Stelvane_Body/Update/FirmwareManagerAnswers.h"

#include "Stelvane_Body/Update/FirmwareManager.h"

std::string FirmwareManagerAnswers::newestVersion(const std::string& model) {
    return FirmwareManager::shared().newestVersion(model);
}

bool FirmwareManagerAnswers::isLatest(const std::string& model, const std::string& currentVersion) {
    return FirmwareManager::shared().isLatest(model, currentVersion);
}

std::string FirmwareManagerAnswers::displayVersion(const std::string& version) {
    return FirmwareManager::displayVersion(version);
}

bool FirmwareManagerAnswers::refreshReleaseNotes() { return firmwareManager().downloadReleaseNotes(); }
