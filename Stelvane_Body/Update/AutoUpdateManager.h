#pragma once

#include "Platform/Network/HTTPURLResponse.h"
#include "Platform/Network/URLError.h"
#include "Platform/Network/URLSession.h"
#include "Platform/Updater/SPUHostBundle.h"
#include "Platform/Updater/SPUStandardUpdaterController.h"
#include "Platform/Updater/SPUUpdaterDelegate.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The application's own update. It asks the maker's cloud service for the
// update feed, saves it as "appcast.xml" in the feed folder and lets the
// updater check that file in the background; as the updater's delegate it
// gives the updater the file, turns the first update found in a run into an
// interactive check 10 s later, and reports skipped versions and failed
// downloads. Main queue only.
class AutoUpdateManager : public SPUUpdaterDelegate, public std::enable_shared_from_this<AutoUpdateManager> {
public:
    using EventSender = std::function<void(const std::string& name, const std::map<std::string, std::string>& parameters)>;

    struct Configuration {
        AppConfiguration settings;
        EventSender sendEvent;  // the usage events "Software_Update"; none: not sent
    };

    // The process-wide instance, created on first use with the application's settings.
    static AutoUpdateManager& shared();
    static std::shared_ptr<AutoUpdateManager> create(Configuration configuration);

    struct Token {
        explicit Token() = default;
    };
    AutoUpdateManager(Token, Configuration configuration);

    // What the shell creates the updater controller with: this application,
    // its installation (the application's own folder; none when the program
    // runs from elsewhere), the feed folder and the key that signs its updates.
    SPUHostBundle hostBundle() const;
    // The language of the version query: the first preferred language without
    // the current region ("en-US" in the US gives "en"), "en" when that leaves nothing.
    static std::string lang();

    const std::string apiUrlStr;
    const std::shared_ptr<SPUStandardUpdaterController>& updaterController() const { return updaterController_; }
    void setUpdaterController(std::shared_ptr<SPUStandardUpdaterController> controller);
    const std::optional<std::filesystem::path>& appFeedUrl() const { return appFeedUrl_; }
    bool isFirstTimeAskUpdate() const { return isFirstTimeAskUpdate_; }
    const URLSession& urlSession() const { return urlSession_; }

    // Sends the version query and returns; the answer is handled on the main
    // queue. Called from another queue, it moves there first.
    void fetchAppcast();
    // Writes the feed folder's "appcast.xml"; absent when the user has no
    // Application Support folder. The address also comes back when the write failed.
    std::optional<std::filesystem::path> saveAppcast(const std::string& appcast);

    std::optional<std::string> feedURLString(SPUUpdater& updater) override;
    void updaterDidNotFindUpdate(SPUUpdater& updater) override;
    void didFindValidUpdate(SPUUpdater& updater, const SUAppcastItem& item) override;
    void userDidSkipThisVersion(SPUUpdater& updater, const SUAppcastItem& item) override;
    void failedToDownloadUpdate(SPUUpdater& updater, const SUAppcastItem& item, const SUError& error) override;

private:
    void handleAnswer(const std::optional<std::string>& data, const std::optional<URLError>& error);
    void runDelayedInteractiveCheck();
    void sendEvent(const std::map<std::string, std::string>& parameters) const;
    std::optional<std::filesystem::path> feedFolder() const;

    const Configuration configuration_;
    const URLSession urlSession_;
    std::shared_ptr<SPUStandardUpdaterController> updaterController_;
    std::optional<std::filesystem::path> appFeedUrl_;
    bool isFirstTimeAskUpdate_ = true;
};
