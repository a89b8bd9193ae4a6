#pragma once

#include "Platform/Updater/SUAppcastItem.h"
#include "Platform/Updater/SUError.h"

#include <optional>
#include <string>

class SPUUpdater;

// What the application hears of its updater, on the main thread. Every
// callback has a default, so a delegate overrides only what it needs.
class SPUUpdaterDelegate {
public:
    virtual ~SPUUpdaterDelegate() = default;

    // The feed's address; absent: the address stored in the user defaults.
    virtual std::optional<std::string> feedURLString(SPUUpdater&) { return std::nullopt; }
    virtual void updaterDidNotFindUpdate(SPUUpdater&) {}
    virtual void didFindValidUpdate(SPUUpdater&, const SUAppcastItem&) {}
    virtual void userDidSkipThisVersion(SPUUpdater&, const SUAppcastItem&) {}
    virtual void failedToDownloadUpdate(SPUUpdater&, const SUAppcastItem&, const SUError&) {}
};
