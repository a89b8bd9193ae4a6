/*
 * Runs an update as a chain of callbacks, from reading the feed through offer, download, signature
 * check and installation to the final report. One Session in session_ holds the state of the run,
 * and its presence blocks a second one. Steps that wait for the person, the network or the worker
 * are wrapped by whileCurrent, so a late answer does nothing once its session has ended.
 * Verification and unpacking work on copies in a global queue and report back to the main one. The
 * user driver brings the person's choices; the delegate can supply the feed's address and hears of
 * results.
 */
#include "Platform/Updater/SPUUpdater.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Network/DownloadPart.h"
#include "Platform/Network/URLSession.h"
#include "Platform/Updater/SUStandardVersionComparator.h"

#include <QUrl>

namespace fs = std::filesystem;

// The state of one check or update. Dropping the last reference cancels a transfer that is still
// held here, so ending the session also stops the download.
struct SPUUpdater::Session {
    explicit Session(bool userInitiatedCheck) : userInitiated(userInitiatedCheck) {}
    ~Session() {
        if (transfer) transfer->cancel();
    }

    const bool userInitiated;
    // Set only once an update is offered to a person. The download steps and failDownload read it
    // unchecked, so they must not run earlier.
    std::optional<SUAppcastItem> item;  // the update on offer
    std::shared_ptr<URLSessionTask> transfer;
};

namespace {

// The archive's name from the last part of its address, reduced to characters
// that cannot leave the updates folder.
std::string archiveName(const std::string& address) {
    std::string name = QUrl(QString::fromStdString(address)).fileName().toStdString();
    // "my%20app+2.tar" arrives decoded as "my app+2.tar" and becomes "my_app_2.tar".
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    }
    // A name made only of dots, such as "..", would mean a folder rather than a file in it.
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) return "update.tar";
    return name;
}

std::string refusal(SUSignatureVerifier::Result verdict) {
    switch (verdict) {
        case SUSignatureVerifier::Result::noPublicKey:
            return "The application has no valid key to check updates with, so the update was not installed.";
        case SUSignatureVerifier::Result::unsigned_:
            return "The update is not signed, so it was not installed.";
        case SUSignatureVerifier::Result::invalid:
            return "The update's signature does not match the application's key, so it was not installed.";
        // Callers come here only with a failed verdict; valid is listed to complete the switch.
        case SUSignatureVerifier::Result::unreadable:
        case SUSignatureVerifier::Result::valid:
            break;
    }
    return "The downloaded update could not be read, so it was not installed.";
}

// Failing to delete the archive must not hide the result being reported, so the error is dropped
// instead of thrown.
void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

// Must be called while session_ is set, because an empty weak pointer would never let the step
// run. The callback does not keep the session alive while it waits, but holds it during the step,
// so a step may call endSession itself. Destroying the updater drops the session too, which keeps
// later callbacks from using a dangling this.
template <typename Step>
auto SPUUpdater::whileCurrent(Step step) {
    return [weak = std::weak_ptr<Session>(session_), step = std::move(step)](auto&&... arguments) {
        if (auto alive = weak.lock()) step(std::forward<decltype(arguments)>(arguments)...);
    };
}

// The defaults file is taken from host_, not from the parameter, which has been moved from by
// then; this relies on host_ being declared before userDefaults_.
SPUUpdater::SPUUpdater(SPUHostBundle host, SPUUserDriver& userDriver, SPUUpdaterDelegate* delegate)
    : host_(std::move(host)), userDriver_(userDriver), delegate_(delegate), userDefaults_(host_.userDefaultsFile()) {}

// Updates arrive in the data folder; what a transfer cut off by the end of an
// earlier run left there goes.
void SPUUpdater::startUpdater() {
    started_ = true;
    DownloadPart::removeAbandoned(host_.dataFolder);
}

std::optional<std::string> SPUUpdater::clearFeedURLFromUserDefaults() {
    auto previous = userDefaults_.string(feedURLKey);
    if (previous) userDefaults_.setString(feedURLKey, std::nullopt);
    return previous;
}

void SPUUpdater::checkForUpdatesInBackground() { beginSession(false); }

void SPUUpdater::checkForUpdates() { beginSession(true); }

void SPUUpdater::beginSession(bool userInitiated) {
    if (!canCheckForUpdates()) return;
    session_ = std::make_shared<Session>(userInitiated);
    // The session is set before the work is queued, so a second request made in between is turned
    // away. The caller returns before the driver or the delegate is called.
    DispatchQueue::main().async(whileCurrent([this] { findUpdate(); }));
}

void SPUUpdater::endSession() {
    session_.reset();
    userDriver_.dismissUpdateInstallation();
}

void SPUUpdater::findUpdate() {
    std::string error;
    const auto appcast = loadAppcast(error);
    if (!appcast) return abortCheck(error);
    const auto item = offerableItem(*appcast);
    if (!item) {
        // The session is still open here, so the delegate cannot start another check from this
        // call.
        if (delegate_) delegate_->updaterDidNotFindUpdate(*this);
        if (!session_->userInitiated) return endSession();
        return userDriver_.showUpdateNotFound(whileCurrent([this] { endSession(); }));
    }
    if (delegate_) delegate_->didFindValidUpdate(*this, *item);
    if (!session_->userInitiated) return endSession();
    // Stored before the offer is shown, because the driver may reply before showUpdateFound
    // returns, and the answer reads it.
    session_->item = *item;
    userDriver_.showUpdateFound(*item, whileCurrent([this](SPUUserUpdateChoice choice) { answer(choice); }));
}

// Leaves a message in error whenever it returns nothing. An address from the delegate wins over
// the stored one.
std::optional<SUAppcast> SPUUpdater::loadAppcast(std::string& error) {
    std::optional<std::string> address = delegate_ ? delegate_->feedURLString(*this) : std::nullopt;
    if (!address) address = userDefaults_.string(feedURLKey);
    if (!address) {
        error = "The update feed's address is not known.";
        return std::nullopt;
    }
    const QUrl url(QString::fromStdString(*address));
    // The address must be a file URL: a bare path such as /srv/feed.xml has no scheme and is
    // refused.
    if (!url.isLocalFile()) {
        error = "The update feed is not a local file: " + *address;
        return std::nullopt;
    }
    std::string text;
    try {
        text = FileManager::defaultManager().contents(url.toLocalFile().toStdString());
    } catch (const fs::filesystem_error& failure) {
        error = std::string("The update feed could not be read: ") + failure.what();
        return std::nullopt;
    }
    std::string parseError;
    auto appcast = SUAppcast::parse(text, parseError);
    if (!appcast) error = "The update feed is not an appcast: " + parseError;
    return appcast;
}

// The newest item newer than the running version; in the background, only
// when it is also newer than the version the person skipped.
std::optional<SUAppcastItem> SPUUpdater::offerableItem(const SUAppcast& appcast) const {
    const SUAppcastItem* newest = nullptr;
    for (const auto& item : appcast.items()) {
        // The comparison is strict, so of two items with equal versions the first in the feed is
        // kept.
        if (!newest || SUStandardVersionComparator::compare(item.versionString, newest->versionString) > 0) {
            newest = &item;
        }
    }
    if (!newest || SUStandardVersionComparator::compare(newest->versionString, host_.version) <= 0) return std::nullopt;
    // With 1.2 skipped and 1.2 the newest, a background check offers nothing, while a person's own
    // check still offers it. Once 1.3 appears, both do.
    if (!session_->userInitiated) {
        const auto skipped = userDefaults_.string(skippedVersionKey);
        if (skipped && SUStandardVersionComparator::compare(newest->versionString, *skipped) <= 0) return std::nullopt;
    }
    return *newest;
}

// For failures before an item is on offer. In the background they are only logged.
void SPUUpdater::abortCheck(const std::string& message) {
    Log::line(message);
    if (!session_->userInitiated) return endSession();
    userDriver_.showUpdaterError(message, whileCurrent([this] { endSession(); }));
}

void SPUUpdater::answer(SPUUserUpdateChoice choice) {
    switch (choice) {
        case SPUUserUpdateChoice::install:
            return download();
        case SPUUserUpdateChoice::skip: {
            // Copied because endSession empties session_, and the delegate is told afterwards,
            // when a new check is possible again.
            const SUAppcastItem item = *session_->item;
            userDefaults_.setString(skippedVersionKey, item.versionString);
            endSession();
            if (delegate_) delegate_->userDidSkipThisVersion(*this, item);
            return;
        }
        case SPUUserUpdateChoice::dismiss:
            return endSession();
    }
}

void SPUUpdater::download() {
    // Checked before the transfer, so nothing is fetched that could not be installed.
    if (host_.installationFolder.empty()) {
        return failDownload(host_.name + " is not running from a folder of its own, so it cannot replace itself "
                            "with the update.");
    }
    const SUAppcastItem& item = *session_->item;
    const auto url = URL::parse(item.fileURL);
    if (!url || (url->scheme() != "https" && url->scheme() != "http")) {
        return failDownload("The update's address is not a web address: " + item.fileURL);
    }
    // Gives feedback before the first byte; with 0 received the standard driver shows a bar
    // without a range.
    userDriver_.showDownloadProgress(0, item.contentLength);
    URLSessionConfiguration configuration = URLSessionConfiguration::defaultConfiguration();
    // The same folder that startUpdater clears of abandoned parts.
    configuration.downloadsFolder = host_.dataFolder;
    const URLSession session(configuration, DispatchQueue::main());
    session_->transfer = session.downloadTask(
        URLRequest(*url),
        whileCurrent([this](const std::optional<fs::path>& location, const std::optional<HTTPURLResponse>& response,
                            const std::optional<URLError>& error) {
            downloaded(location, response ? response->statusCode : 0, error ? error->localizedDescription : "");
        }));
    // The bar follows the bytes as they come, against the length the answer
    // announces, else the one the feed gave.
    session_->transfer->setProgressHandler(
        whileCurrent([this, feedLength = item.contentLength](std::int64_t received, std::int64_t expected) {
            userDriver_.showDownloadProgress(static_cast<std::uint64_t>(received),
                                             expected >= 0 ? static_cast<std::uint64_t>(expected) : feedLength);
        }));
    // Started last, once the task is stored in the session and its progress handler is in place.
    session_->transfer->resume();
}

void SPUUpdater::downloaded(const std::optional<fs::path>& location, int statusCode, const std::string& error) {
    // The error comes first because a transfer that failed without a response has status 0, which
    // would be reported as the server's answer.
    if (!error.empty()) return failDownload("The update could not be downloaded: " + error);
    if (statusCode < 200 || statusCode > 299) {
        return failDownload("The update could not be downloaded: the server answered " + std::to_string(statusCode) +
                            ".");
    }
    if (!location) return failDownload("The update could not be downloaded: the server sent an empty file.");
    const fs::path archive = host_.updatesFolder() / archiveName(session_->item->fileURL);
    std::uintmax_t length = 0;
    try {
        const FileManager& files = FileManager::defaultManager();
        files.createDirectory(archive.parent_path());
        files.replaceItem(archive, *location);
        length = fs::file_size(archive);
    } catch (const fs::filesystem_error& failure) {
        return failDownload(std::string("The downloaded update could not be saved: ") + failure.what());
    }
    // Equal lengths tell the driver that the download is complete, and the standard one changes
    // its text to installing.
    userDriver_.showDownloadProgress(length, length);
    verifyAndInstall(archive);
}

// Off the main thread: reading, checking and unpacking an archive takes a while.
void SPUUpdater::verifyAndInstall(const fs::path& archive) {
    auto done = whileCurrent([this, archive](SUSignatureVerifier::Result verdict,
                                             const std::optional<SPUInstaller::Outcome>& outcome) {
        finish(archive, verdict, outcome);
    });
    // Everything is captured by value, since the worker can outlast this call and even the
    // updater. If the session ends meanwhile, a started installation still runs to its end and
    // only its report is dropped.
    DispatchQueue::global().async([host = host_, item = *session_->item, archive, done]() {
        const auto verdict = SUSignatureVerifier(host.publicEDKey).verify(archive, item.edSignature);
        std::optional<SPUInstaller::Outcome> outcome;
        // Nothing is unpacked unless the signature is valid; otherwise the outcome stays empty.
        if (verdict == SUSignatureVerifier::Result::valid) outcome = SPUInstaller::install(archive, host);
        // The result goes back to the main queue because finish uses the session and the driver.
        DispatchQueue::main().async([done, verdict, outcome]() mutable { done(verdict, outcome); });
    });
}

void SPUUpdater::finish(const fs::path& archive, SUSignatureVerifier::Result verdict,
                        const std::optional<SPUInstaller::Outcome>& outcome) {
    // This return must come before the switch, which reads an outcome that exists only for a valid
    // verdict.
    if (verdict != SUSignatureVerifier::Result::valid) {
        removeQuietly(archive);
        return failDownload(refusal(verdict));
    }
    switch (outcome->kind) {
        case SPUInstaller::Outcome::Kind::installed:
            removeQuietly(archive);
            return userDriver_.showReadyToRelaunch(whileCurrent([this](bool relaunch) {
                // The session ends before the relaunch, so its windows are closed first. Without a
                // relaunch function, or on "Later", the old program simply keeps running.
                endSession();
                if (relaunch && host_.relaunch) host_.relaunch();
            }));
        // The one result that leaves the archive on disk, because the person is told to install
        // from it.
        case SPUInstaller::Outcome::Kind::archiveKept:
            return userDriver_.showArchiveKept(outcome->keptArchive, whileCurrent([this] { endSession(); }));
        case SPUInstaller::Outcome::Kind::failed:
            removeQuietly(archive);
            Log::line(outcome->error);
            // Reported directly and not through failDownload, so the delegate does not hear of a
            // failed download when the download itself succeeded.
            return userDriver_.showUpdaterError(outcome->error, whileCurrent([this] { endSession(); }));
    }
}

// The person reads why first; the delegate hears of it once the session is over.
void SPUUpdater::failDownload(const std::string& message) {
    Log::line(message);
    const SUError error{message};
    // The item is copied into the callback because endSession empties session_ before the delegate
    // is told.
    userDriver_.showUpdaterError(message, whileCurrent([this, item = *session_->item, error] {
                                     endSession();
                                     if (delegate_) delegate_->failedToDownloadUpdate(*this, item, error);
                                 }));
}
