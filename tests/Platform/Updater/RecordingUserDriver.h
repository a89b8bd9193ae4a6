#pragma once

#include "Platform/Updater/SPUUserDriver.h"

#include <string>
#include <vector>

// Answers the updater at once, as set up, and notes what it was shown.
class RecordingUserDriver : public SPUUserDriver {
public:
    SPUUserUpdateChoice choice = SPUUserUpdateChoice::dismiss;
    bool relaunch = false;
    // "found <version>", "not found", "progress <received>/<expected>", "error <message>",
    // "relaunch?", "kept <path>"
    std::vector<std::string> shown;
    std::vector<SUAppcastItem> offered;
    int dismissals = 0;

    void showUpdateFound(const SUAppcastItem& item, std::function<void(SPUUserUpdateChoice)> reply) override;
    void showUpdateNotFound(std::function<void()> acknowledgement) override;
    void showDownloadProgress(std::uint64_t receivedLength, std::uint64_t expectedLength) override;
    void showUpdaterError(const std::string& message, std::function<void()> acknowledgement) override;
    void showReadyToRelaunch(std::function<void(bool)> reply) override;
    void showArchiveKept(const std::filesystem::path& archive, std::function<void()> acknowledgement) override;
    void dismissUpdateInstallation() override { ++dismissals; }
};
