/*
 * Fetches the update feed from the cloud service and feeds it to the updater from a local file.
 * fetchAppcast posts the query, handleAnswer extracts the feed, saves it and starts a background
 * check, and the updater then calls back here for the file's address and with what it found. The
 * updater controller must be set before the answer arrives, or the answer is dropped. The feed
 * path and the first-find flag have no lock and rely on being used on the main queue.
 */
#include "Stelvane_Body/Update/AutoUpdateManager.h"

#include "Platform/AppKit/NSAlert.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/SettingsFile.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Used twice: appended to the endpoint for apiUrlStr, and passed to cloudServiceURL for the actual
// request.
constexpr const char* versionQueryPath = "/v1/api/get/version";
constexpr const char* supportPagePath = "/Support/Software-184/#";

void systemLog(const std::string& text) { Log::system("QXR_TREVALLO " + text); }

// Raises the minimum on a default configuration, so a server that offers nothing newer than TLS
// 1.1 fails the connection.
URLSessionConfiguration atLeastTLS12() {
    auto configuration = URLSessionConfiguration::defaultConfiguration();
    configuration.tlsMinimumSupportedProtocolVersion = TLSProtocolVersion::TLSv12;
    return configuration;
}

// The public key that signs the application's updates: STELVANE_UPDATE_PUBLIC_KEY,
// else "updatePublicKey" of the settings file. None is built in, so without
// one no update installs.
std::string updatePublicKey() {
    return SettingsFile::value(AppConfiguration::settingsFile(), {"updatePublicKey", "STELVANE_UPDATE_PUBLIC_KEY"},
                               "AutoUpdateManager");
}

// The feed text of an answer {"result": {"appcast": "<rss ..."}}.
std::optional<std::string> appcastOf(const std::string& body) {
    // With exceptions off, malformed JSON gives a discarded value. That is not an object, so the
    // next line turns it into an absent feed.
    const auto answer = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object()) return std::nullopt;
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_object()) return std::nullopt;
    const auto appcast = result->find("appcast");
    if (appcast == result->end() || !appcast->is_string()) return std::nullopt;
    return appcast->get<std::string>();
}

}  // namespace

AutoUpdateManager& AutoUpdateManager::shared() {
    // Held by a shared_ptr although it is a static, because fetchAppcast needs shared_from_this
    // and weak_from_this to work on this instance too.
    static const std::shared_ptr<AutoUpdateManager> instance =
        create({AppConfiguration::shared(), [](const std::string& name, const std::map<std::string, std::string>& parameters) {
                    Google4Analytics::sendEvent(name, parameters);
                }});
    return *instance;
}

std::shared_ptr<AutoUpdateManager> AutoUpdateManager::create(Configuration configuration) {
    return std::make_shared<AutoUpdateManager>(Token(), std::move(configuration));
}

// Members are initialised in declaration order, so apiUrlStr reads the endpoint before
// configuration_ takes the configuration by move. Declaring configuration_ first would make it
// read a moved-from object. The session delivers its answers on the main queue, which lets
// handleAnswer touch the fields without a lock.
AutoUpdateManager::AutoUpdateManager(Token, Configuration configuration)
    : apiUrlStr(configuration.settings.cloudServiceEndpoint + versionQueryPath),
      configuration_(std::move(configuration)),
      urlSession_(atLeastTLS12(), DispatchQueue::main()) {}

SPUHostBundle AutoUpdateManager::hostBundle() const {
    const auto bundle = Bundle::main();
    const fs::path executable = Bundle::executablePath();
    // Falls back to a folder named after the application in the temporary directory when there is
    // no Application Support folder. saveAppcast has no such fallback and saves nothing in that
    // case.
    const fs::path dataFolder = feedFolder().value_or(FileManager::defaultManager().temporaryDirectory() /
                                                      AppConfiguration::applicationIdentifier());
    return {.name = bundle->name().value_or("Stelvane Body"),
            .version = bundle->shortVersion().value_or("0"),
            .publicEDKey = updatePublicKey(),
            .installationFolder = Bundle::applicationFolder().value_or(fs::path()),
            .dataFolder = dataFolder,
            .relaunch =
                [executable] {
                    // The new process is started before this one is asked to terminate, since
                    // nothing here would run afterwards. The path is captured by value because the
                    // callback outlives hostBundle.
                    QProcess::startDetached(QString::fromStdString(executable.string()), {});
                    NSApplication::shared().terminate();
                }};
}

std::string AutoUpdateManager::lang() {
    const auto languages = Bundle::preferredLanguages();
    if (languages.empty()) return "en";
    std::string language = languages.front();
    if (const auto region = Locale::current().regionCode()) {
        // The hyphen is part of the suffix, so only a whole "-REGION" piece is cut: with region
        // TW, "zh-Hant-TW" becomes "zh-Hant", while with region GB "en-US" stays as it is.
        const std::string suffix = "-" + *region;
        // After an erase the search resumes at the same position, where the text behind the cut
        // now begins, so a repeated suffix goes too.
        for (auto at = language.find(suffix); at != std::string::npos; at = language.find(suffix, at)) {
            language.erase(at, suffix.size());
        }
    }
    return language.empty() ? "en" : language;
}

void AutoUpdateManager::setUpdaterController(std::shared_ptr<SPUStandardUpdaterController> controller) {
    updaterController_ = std::move(controller);
}

void AutoUpdateManager::fetchAppcast() {
    // Nothing here takes a lock: the fields belong to the main queue.
    if (!MainLoop::isMainThread()) {
        // The strong reference keeps the manager alive until the main queue gets to the call.
        DispatchQueue::main().async([self = shared_from_this()] { self->fetchAppcast(); });
        return;
    }
    std::string body;
    try {
        // dump() throws when a string is not valid UTF-8, which the system's language name could
        // cause; the query is then dropped quietly.
        body = nlohmann::json{{"tag", "macos"}, {"category", "QXR"}, {"lang", lang()}}.dump();
    } catch (const nlohmann::json::exception&) {
        return;
    }
    const auto url = configuration_.settings.cloudServiceURL(versionQueryPath);
    // An endpoint that does not form a valid URL ends the attempt before anything is sent.
    if (!url) return;
    URLRequest request(*url);
    request.httpMethod = "POST";
    request.timeoutInterval = 60s;
    request.httpBody = body;
    request.setValue(configuration_.settings.cloudServiceToken, "Authorization");
    systemLog(url->absoluteString());
    systemLog(body);
    // The handler holds a weak reference, so a request that may take up to its 60 s timeout does
    // not keep the manager alive. An answer that arrives after its end is ignored.
    urlSession_
        .dataTask(std::move(request),
                  [weak = weak_from_this()](const std::optional<std::string>& data,
                                            const std::optional<HTTPURLResponse>&,
                                            const std::optional<URLError>& error) {
                      if (auto self = weak.lock()) self->handleAnswer(data, error);
                  })
        ->resume();
}

void AutoUpdateManager::handleAnswer(const std::optional<std::string>& data, const std::optional<URLError>& error) {
    // A transport error is logged and ends the attempt, with no retry here. The HTTP status is not
    // passed on, so an error page is recognised by its lack of a result.appcast string.
    if (error) return systemLog(error->localizedDescription);
    if (!data) return;
    const auto appcast = appcastOf(*data);
    if (!appcast || !updaterController_) return;
    SPUUpdater& updater = updaterController_->updater();
    updater.clearFeedURLFromUserDefaults();
    // Must come before the check starts, because the updater obtains the address through
    // feedURLString, which reads this field. If there is no feed folder the field becomes empty
    // and feedURLString supplies no address.
    appFeedUrl_ = saveAppcast(*appcast);
    updater.checkForUpdatesInBackground();
}

std::optional<fs::path> AutoUpdateManager::feedFolder() const { return AppConfiguration::applicationSupportFolder(); }

std::optional<fs::path> AutoUpdateManager::saveAppcast(const std::string& appcast) {
    const auto folder = feedFolder();
    if (!folder) return std::nullopt;
    const FileManager& files = FileManager::defaultManager();
    // A failed creation is only logged. The write below is still tried, and its own failure is
    // logged as well.
    if (!files.fileExists(*folder)) {
        try {
            files.createDirectory(*folder);
        } catch (const fs::filesystem_error& error) {
            Log::line(std::string("無法創建資料夾: ") + error.what());
        }
    }
    const fs::path file = *folder / "appcast.xml";
    try {
        files.write(file, appcast);
    } catch (const fs::filesystem_error& error) {
        Log::system(std::string("Failed to save appcast.xml: ") + error.what());
    }
    Log::line("File path: " + file.string());
    return file;
}

std::optional<std::string> AutoUpdateManager::feedURLString(SPUUpdater&) {
    if (!appFeedUrl_) return std::nullopt;
    // Turns the path into a file URL with reserved characters escaped, so a folder "Application
    // Support" appears as "Application%20Support". A bare path with a space would not be a valid
    // URL string.
    return QUrl::fromLocalFile(QString::fromStdString(appFeedUrl_->string())).toString(QUrl::FullyEncoded).toStdString();
}

void AutoUpdateManager::updaterDidNotFindUpdate(SPUUpdater&) { Log::line("已更新到最新版本"); }

void AutoUpdateManager::didFindValidUpdate(SPUUpdater& updater, const SUAppcastItem&) {
    Log::line(std::string("找到更新版本:") + (updater.canCheckForUpdates() ? "true" : "false"));
    // Once the flag is down, later finds are logged and schedule nothing, which limits the
    // unasked-for prompt to the start of a run.
    if (!isFirstTimeAskUpdate_) return;
    // The weak reference lets the manager be destroyed during the 10 s wait; the check is then
    // skipped.
    DispatchQueue::main().asyncAfter(10s, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->runDelayedInteractiveCheck();
    });
}

void AutoUpdateManager::runDelayedInteractiveCheck() {
    Log::line("更新十秒後");
    // checkForUpdates is the interactive check, unlike the background one in handleAnswer. The
    // flag goes down afterwards even when no controller is set.
    if (updaterController_) updaterController_->updater().checkForUpdates();
    isFirstTimeAskUpdate_ = false;
}

void AutoUpdateManager::userDidSkipThisVersion(SPUUpdater&, const SUAppcastItem& item) {
    // A title "Body 2.0" with version "200" gives "Body 2.0(200)"; without a title it is just
    // "(200)".
    const std::string version = item.title.value_or("") + "(" + item.versionString + ")";
    Log::line("使用者跳過此更新版本:" + version);
    sendEvent({{"action", "Skip: " + version}, {"label", "Skip Version"}});
}

void AutoUpdateManager::failedToDownloadUpdate(SPUUpdater&, const SUAppcastItem&, const SUError& error) {
    Log::line("下載更新檔案失敗");
    Log::line(error.localizedDescription);
    sendEvent({{"action", error.localizedDescription}, {"label", "Download Fail"}});
    // runModal blocks until the user answers. OK, added first, is the first button and opens the
    // support page; Cancel returns without further action. The event is sent before the alert, so
    // it does not depend on the answer.
    NSAlert alert;
    alert.setMessageText(LocalizedString::Str::text("Upgrade failed"));
    alert.setInformativeText(LocalizedString::Msg::text("Get the latest software from Velmora website."));
    alert.addButtonWithTitle(LocalizedString::Str::text("OK"));
    alert.addButtonWithTitle(LocalizedString::Str::text("Cancel"));
    if (alert.runModal() != NSAlertFirstButtonReturn) return;
    QDesktopServices::openUrl(QUrl(QString::fromStdString(configuration_.settings.makerWebSite + supportPagePath)));
}

void AutoUpdateManager::sendEvent(const std::map<std::string, std::string>& parameters) const {
    // An empty std::function throws when called, so a configuration without a sender has to be
    // caught here.
    if (configuration_.sendEvent) configuration_.sendEvent("Software_Update", parameters);
}
