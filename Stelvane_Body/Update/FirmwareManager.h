#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Network/URL.h"
#include "Platform/Network/URLSession.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Stelvane_Body/Update/CommonError.h"
#include "Stelvane_Body/Update/FirmwareImage.h"
#include "Stelvane_Body/Update/RequestRecord.h"
#include "Stelvane_Body/Update/VersionResponse.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The client of the maker's cloud service: the newest firmware version of each
// model, firmware images and the release-notes document, fetched into the
// resource folder. Operations that need an answer block a worker within a
// bound; the main thread never waits on the network. Completions run on the
// instance's own session queue, never on the main queue.
class FirmwareManager : public std::enable_shared_from_this<FirmwareManager> {
public:
    struct Configuration {
        AppConfiguration settings;
        // A request's time-out, and the most a caller waits for one answer.
        Duration requestTimeout = std::chrono::seconds(60);
        // The most downloadFile waits for a link and the whole file behind it;
        // long enough for a firmware image over a slow line.
        Duration transferBound = std::chrono::minutes(15);
    };

    using VersionRecord = RequestRecord<std::string>;
    using VersionResponseRecord = RequestRecord<std::optional<VersionResponse>>;
    struct Link {
        URL url;
        // The MD5 the fetched file must have, when the service announced one
        // as 32 hexadecimal digits.
        std::optional<std::string> checksum;
    };
    using LinkResult = std::variant<Link, CommonError>;
    using LinkCompletion = std::function<void(LinkResult)>;
    // A download fails with a request error or with the file system's own error.
    using DownloadFailure = std::variant<CommonError, std::filesystem::filesystem_error>;
    using DownloadCompletion = std::function<void(std::optional<DownloadFailure>)>;

    // Sends nothing; creates the resource folder when it is missing. Without a
    // configuration: the application's settings and the standard bounds.
    static std::shared_ptr<FirmwareManager> create();
    static std::shared_ptr<FirmwareManager> create(Configuration configuration);
    // The process-wide instance, created on first use.
    static FirmwareManager& shared();

    struct Token {
        explicit Token() = default;
    };
    FirmwareManager(Token, Configuration configuration);
    FirmwareManager(const FirmwareManager&) = delete;
    FirmwareManager& operator=(const FirmwareManager&) = delete;

    // The models that have firmware images, in the fixed order positions refer to.
    static const std::vector<std::string>& deivceModel();
    // Model to the version text of its last answered version query ("" when
    // the answer had none).
    std::map<std::string, std::string> tempVersionDic() const;
    const std::filesystem::path& resourceURL() const { return resourceURL_; }
    const URLSession& urlSession() const { return urlSession_; }

    // Requests; each returns at once with the request in flight (none when it
    // could not be sent, in which case its completion has already run).
    std::shared_ptr<URLSessionTask> generateLink(const std::string& tag, const std::string& path,
                                                 const std::string& target, LinkCompletion completion);
    // A link's file replaces the destination only when it arrived whole and
    // has the link's checksum.
    std::shared_ptr<URLSessionTask> download(const Link& link, const std::filesystem::path& destination,
                                             DownloadCompletion completion);
    void fetchWebVersion(const std::string& model, std::shared_ptr<VersionRecord> record);
    void fetchVersionResponse(const std::string& target, std::shared_ptr<VersionResponseRecord> record);

    // Blocking operations.
    // What a fetched file must show before it is kept: a firmware image goes
    // onto a camera, so it needs the MD5 its link announces.
    enum class Checksum { ifAnnounced, required };
    bool downloadFile(const std::string& tag, const std::string& path, const std::string& model,
                      const std::filesystem::path& saveTo, Checksum checksum = Checksum::ifAnnounced);
    // The newest version of the model: cached, else asked for within the
    // bound; "" when the service gave none. On the main thread the cache
    // alone answers ("" when it has no entry yet) and the model is asked for
    // in the background, once at a time; its answer posts statusDidGet.
    std::string newestVersion(const std::string& model);
    bool isLatest(const std::string& model, const std::string& currentVersion);
    // Whether a version is the newest one or later; any version is when the newest is "".
    static bool isAtLeast(std::string_view currentVersion, std::string_view newest);
    // The model's image fetched into the resource folder; none when the main
    // image could not be (a second file that fails is only logged).
    std::optional<FirmwareImage> downloadFirmware(const std::string& model);
    static std::string displayVersion(std::string_view version);

    // The release-notes document "ReleaseNote.json" of the resource folder:
    // some text for each model, never this large.
    static constexpr std::size_t largestReleaseNotes = 4 << 20;
    std::optional<nlohmann::json> readReleaseNotes() const;
    std::optional<std::vector<nlohmann::json>> releaseNotes(const std::string& model) const;
    // MD5 of the file as 32 upper-case hexadecimal digits; none for what is
    // not a regular file no longer than a download may be.
    static std::optional<std::string> calculateChecksum(const std::filesystem::path& fileURL);
    // Brings the copy up to date; a call while another runs returns false at once.
    bool downloadReleaseNotes();

private:
    template <class Answer>
    using AnswerCompletion = std::function<void(std::variant<Answer, CommonError>)>;

    template <class Answer>
    std::shared_ptr<URLSessionTask> sendServiceRequest(std::string_view path, const nlohmann::json& body,
                                                       AnswerCompletion<Answer> completion);
    template <class Value>
    void sendVersionQuery(const std::string& target, std::shared_ptr<RequestRecord<Value>> record,
                          std::function<void(VersionResponse&)> onAnswer);
    URLSessionConfiguration sessionConfiguration() const;
    std::optional<std::string> cachedVersion(const std::string& model) const;
    std::string askNewestVersion(const std::string& model);
    void askNewestVersionInBackground(const std::string& model);
    std::filesystem::path releaseNotesFile() const { return resourceURL_ / "ReleaseNote.json"; }
    bool replaceReleaseNotes(const std::filesystem::path& fetched, const std::optional<std::string>& checksum);

    const Configuration configuration_;
    const std::filesystem::path resourceURL_;
    const URLSession urlSession_;
    mutable std::mutex lock_;  // guards the two below
    std::map<std::string, std::string> tempVersionDic_;
    std::set<std::string> modelsAskedInBackground_;
    std::atomic<bool> releaseNotesDownloading_{false};
};

// A second cloud client beside FirmwareManager::shared, for the release notes.
FirmwareManager& firmwareManager();
