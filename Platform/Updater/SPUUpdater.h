#pragma once

#include "Platform/Updater/SPUHostBundle.h"
#include "Platform/Updater/SPUInstaller.h"
#include "Platform/Updater/SPUUserDefaults.h"
#include "Platform/Updater/SPUUserDriver.h"
#include "Platform/Updater/SPUUpdaterDelegate.h"
#include "Platform/Updater/SUAppcast.h"
#include "Platform/Updater/SUError.h"
#include "Platform/Updater/SUSignatureVerifier.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// Checks the application's appcast and carries an update from offer to
// installation: the feed (a local file) comes from the delegate or the user
// defaults; the newest item newer than the running version is offered; an
// accepted one is downloaded, checked against the application's public key and
// installed. One check or update runs at a time. Main thread only.
class SPUUpdater {
public:
    static constexpr const char* feedURLKey = "SUFeedURL";
    static constexpr const char* skippedVersionKey = "SUSkippedVersion";

    SPUUpdater(SPUHostBundle host, SPUUserDriver& userDriver, SPUUpdaterDelegate* delegate);
    SPUUpdater(const SPUUpdater&) = delete;
    SPUUpdater& operator=(const SPUUpdater&) = delete;

    // Until started the updater checks nothing.
    void startUpdater();
    // Forgets the feed address stored in the user defaults and answers what it was.
    std::optional<std::string> clearFeedURLFromUserDefaults();
    // Tells the delegate what the feed offers and shows nothing; skipped versions are not offered.
    void checkForUpdatesInBackground();
    // The check a person asks for: shows what it finds and carries out their choice.
    void checkForUpdates();
    // False before the start and while a check or an update is under way.
    bool canCheckForUpdates() const { return started_ && !session_; }

    const SPUHostBundle& hostBundle() const { return host_; }
    const SPUUserDefaults& userDefaults() const { return userDefaults_; }

private:
    struct Session;

    void beginSession(bool userInitiated);
    void endSession();
    void findUpdate();
    std::optional<SUAppcast> loadAppcast(std::string& error);
    std::optional<SUAppcastItem> offerableItem(const SUAppcast& appcast) const;
    void abortCheck(const std::string& message);
    void answer(SPUUserUpdateChoice choice);
    void download();
    void downloaded(const std::optional<std::filesystem::path>& location, int statusCode, const std::string& error);
    void verifyAndInstall(const std::filesystem::path& archive);
    void finish(const std::filesystem::path& archive, SUSignatureVerifier::Result verdict,
                const std::optional<SPUInstaller::Outcome>& outcome);
    void failDownload(const std::string& message);

    // `step` wrapped so that it runs only while the current session lasts.
    template <typename Step>
    auto whileCurrent(Step step);

    SPUHostBundle host_;
    SPUUserDriver& userDriver_;
    SPUUpdaterDelegate* delegate_;
    SPUUserDefaults userDefaults_;
    bool started_ = false;
    std::shared_ptr<Session> session_;
};
