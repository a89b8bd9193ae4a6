/*
 * Asks a cloud service for the newest firmware of a camera model, fetches images and release notes
 * into one resource folder, and compares versions. Requests are asynchronous; blocking methods
 * share a RequestRecord with the completion, which fills and signals it while the caller waits for
 * a bounded time. Fetching a file takes two requests, one for a link and one for the file, and the
 * destination is replaced after the checks have passed. Answered versions are cached under lock_,
 * and a question from the main thread is moved to a background queue.
 */
#include "Stelvane_Body/Update/FirmwareManager.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Network/DownloadPart.h"
#include "Platform/Network/JSONDecoder.h"
#include "Platform/Network/MD5.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Update/DownloadURLResponse.h"
#include "Stelvane_Body/Update/GenerateLinkUrlBody.h"
#include "Stelvane_Body/Update/GetVersionUrlBody.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace fs = std::filesystem;
using JSON = nlohmann::json;

namespace {

constexpr std::string_view versionPath = "/v1/api/get/version";
constexpr std::string_view linkPath = "/v1/api/generateLink";
// Put straight in front of a file name, so the closing slash is part of it.
constexpr std::string_view firmwareFolder = "StelvaneBody/BINFiles/";

// Tries the application support folder, then the first caches folder, then the temporary one. If
// the support folder cannot be created, that is logged and its path is returned all the same;
// there is no move to the next choice.
fs::path resourceFolder() {
    const FileManager& files = FileManager::defaultManager();
    if (auto support = AppConfiguration::applicationSupportFolder()) {
        fs::path folder = *support;
        if (!files.fileExists(folder)) {
            try {
                files.createDirectory(folder);
            } catch (const std::exception& error) {
                Log::line(std::string("無法創建目錄: ") + error.what());
            }
        }
        return folder;
    }
    if (auto caches = files.urls(SearchPathDirectory::cachesDirectory); !caches.empty()) return caches.front();
    return files.temporaryDirectory();
}

// The first checks of every answer: the transport, then the status.
std::optional<CommonError> transportFailure(const std::optional<HTTPURLResponse>& response,
                                            const std::optional<URLError>& error) {
    // The error comes first, because a failed transfer may have no response to look at.
    if (error) return CommonError::networkError(*error);
    // Having neither an error nor a response passes here; callers catch that case by the missing
    // data or file.
    if (response && response->statusCode != 200) return CommonError::invalidStatusCode(response->statusCode);
    return std::nullopt;
}

// Turns the three parts of a reply into either a decoded answer or one error, so completions have
// a single value to look at. A decoding error is caught here and becomes a value too.
template <class Answer>
std::variant<Answer, CommonError> checkAnswer(const std::optional<std::string>& data,
                                              const std::optional<HTTPURLResponse>& response,
                                              const std::optional<URLError>& error) {
    if (auto failure = transportFailure(response, error)) return *failure;
    if (!data) return CommonError::dataNotFound();
    try {
        return Answer::decode(*data);
    } catch (const JSONDecoder::Error& decoding) {
        return CommonError::jsonParsingError(decoding.what());
    }
}

std::string describe(const FirmwareManager::DownloadFailure& failure) {
    if (const auto* error = std::get_if<CommonError>(&failure)) return error->description();
    return std::get<fs::filesystem_error>(failure).what();
}

// Empty parts are kept: "1.2." gives "1", "2" and "", and empty text gives one empty part. The
// result therefore has at least one element, which join needs.
std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        // Without a further dot the length comes out larger than what is left, and substr cuts it
        // to the end of the text.
        parts.emplace_back(text.substr(start, dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

std::string join(const std::vector<std::string>& parts) {  // parts is never empty
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) text += "." + parts[i];
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Runs of digits compare by their numeric value, other characters by code.
int compareNumerically(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Unless both sides are at a digit, one character of each is compared by code, so a dot
        // against a digit is settled here.
        if (!isDigit(a[i]) || !isDigit(b[j])) {
            const auto ca = static_cast<unsigned char>(a[i++]);
            const auto cb = static_cast<unsigned char>(b[j++]);
            if (ca != cb) return ca < cb ? -1 : 1;
            continue;
        }
        auto number = [](std::string_view text, std::size_t& at) {
            const std::size_t start = at;
            while (at < text.size() && isDigit(text[at])) ++at;
            std::string_view digits = text.substr(start, at - start);
            // Leading zeros go, so that length can stand for size: "007" equals "7". A run of
            // zeros becomes empty and ranks below other numbers.
            const std::size_t first = digits.find_first_not_of('0');
            return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
        };
        const std::string_view na = number(a, i);
        const std::string_view nb = number(b, j);
        // The longer run is the larger number, and runs of one length compare as text. That puts
        // 1.10 above 1.9, and long runs cannot overflow because nothing is converted.
        if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
        if (const int c = na.compare(nb)) return c < 0 ? -1 : 1;
    }
    // All that was compared is equal, so the text with something left over ranks higher: "1.2a"
    // comes after "1.2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// An optional sign and decimal digits, within the signed 64-bit range.
bool isWholeNumber(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::ranges::all_of(digits, isDigit)) return false;
    // from_chars takes a minus sign but not a plus. The text cannot be empty here, as digits were
    // found in it.
    if (text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value out of range sets the error: 9223372036854775807 passes, 9223372036854775808 does
    // not.
    return error == std::errc() && end == text.data() + text.size();
}

// A file of the resource folder, where anyone may have put anything in its
// place: only a regular file within the limit is read, never through a link.
std::string resourceFileContents(const fs::path& file, std::size_t limit) {
    auto contents = FileManager::defaultManager().smallFileContents(file, limit, FileManager::Links::refuse);
    // Turns an empty result into an exception, so callers handle failed reading and failed parsing
    // in one catch. The code is the same whatever the cause, so the logged text does not tell a
    // missing file from a refused one.
    if (!contents) throw fs::filesystem_error("cannot read", file, std::make_error_code(std::errc::no_such_file_or_directory));
    return std::move(*contents);
}

// Folds the letters A to Z alone and does not depend on the locale, which is enough for
// hexadecimal digests. Texts of different length are unequal.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// The received file in the destination's place, when it came whole and is the one announced.
std::optional<FirmwareManager::DownloadFailure> keepDownload(const std::optional<fs::path>& location,
                                                             const std::optional<HTTPURLResponse>& response,
                                                             const std::optional<URLError>& error,
                                                             const fs::path& destination,
                                                             const std::optional<std::string>& checksum) {
    if (auto failure = transportFailure(response, error)) return *failure;
    if (!location) return CommonError::dataNotFound();
    // Without a checksum this test is skipped. A file that cannot be read has no digest and is
    // refused as a mismatch, since a checksum from announcedMD5 has 32 digits.
    if (checksum && !equalIgnoringCase(FirmwareManager::calculateChecksum(*location).value_or(""), *checksum)) {
        return CommonError::checksumMismatch();
    }
    // In one step, so a reader never finds the file missing or half there.
    try {
        FileManager::defaultManager().replaceItem(destination, *location);
    } catch (const fs::filesystem_error& failure) {
        return failure;
    }
    return std::nullopt;
}

// Only a checksum of 32 hexadecimal digits can be an MD5.
std::optional<std::string> announcedMD5(const std::string& checksum) {
    // The parameter is unsigned because isxdigit is undefined for negative values, which a plain
    // char may hold.
    const bool isMD5 = checksum.size() == 32 && std::ranges::all_of(checksum, [](unsigned char c) {
        return std::isxdigit(c) != 0;
    });
    if (isMD5) return checksum;
    // Text of another form counts as no checksum at all; a download that requires one is then
    // refused in downloadFile.
    return std::nullopt;
}

}  // namespace

std::shared_ptr<FirmwareManager> FirmwareManager::create() {
    return create(Configuration{.settings = AppConfiguration::shared()});
}

// Hands out a shared pointer because the request methods call shared_from_this, which needs one to
// exist already.
std::shared_ptr<FirmwareManager> FirmwareManager::create(Configuration configuration) {
    return std::make_shared<FirmwareManager>(Token(), std::move(configuration));
}

FirmwareManager& FirmwareManager::shared() {
    static const std::shared_ptr<FirmwareManager> instance = create();
    return *instance;
}

// This instance is separate from the one shared() returns. Its pointer is allocated and not
// deleted, so it stays usable while other statics are destroyed at exit.
FirmwareManager& firmwareManager() {
    static auto* manager = new std::shared_ptr<FirmwareManager>(FirmwareManager::create());
    return **manager;
}

// The images and notes arrive beside the files they replace; what a transfer
// cut off by the end of an earlier run left there goes.
FirmwareManager::FirmwareManager(Token, Configuration configuration)
    : configuration_(std::move(configuration)), resourceURL_(resourceFolder()), urlSession_(sessionConfiguration()) {
    DownloadPart::removeAbandoned(resourceURL_);
}

// Called from the constructor's initialiser list and reads resourceURL_, so that member has to be
// declared ahead of urlSession_ in the class.
URLSessionConfiguration FirmwareManager::sessionConfiguration() const {
    URLSessionConfiguration configuration = URLSessionConfiguration::defaultConfiguration();
    configuration.downloadsFolder = resourceURL_;
    return configuration;
}

const std::vector<std::string>& FirmwareManager::deivceModel() {
    static const std::vector<std::string> models = {
        "QXRAL",  "QXRALW", "QXRDU",  "QXRIS",  "QXREMV", "QXRKEV", "KV7426", "KV7428", "KV7429",
        "KV7482", "KV7486", "KV7488", "KV7489", "KV7472", "KV7476", "KV7434", "KV7454", "KV7452",
    };
    return models;
}

std::map<std::string, std::string> FirmwareManager::tempVersionDic() const {
    // The map is copied under the lock, so a caller can go through it while new answers come in.
    std::lock_guard lock(lock_);
    return tempVersionDic_;
}

// Encodes the body, posts it and starts the task. When nothing can be sent, the completion runs at
// once on the calling thread and the result is null, so callers must cope with being answered
// before this returns.
template <class Answer>
std::shared_ptr<URLSessionTask> FirmwareManager::sendServiceRequest(std::string_view path, const JSON& body,
                                                                   AnswerCompletion<Answer> completion) {
    std::string encoded;
    try {
        // dump throws when a string in the body is not valid UTF-8.
        encoded = body.dump();
    } catch (const JSON::exception& error) {
        completion(CommonError::jsonParsingError(error.what()));
        return nullptr;
    }
    auto url = configuration_.settings.cloudServiceURL(path);
    if (!url) {
        completion(CommonError::networkError(
            {URLError::Code::badURL, "The cloud service endpoint is not an https address."}));
        return nullptr;
    }
    URLRequest request(*url);
    request.httpMethod = "POST";
    request.timeoutInterval = configuration_.requestTimeout;
    request.setValue(configuration_.settings.cloudServiceToken, "Authorization");
    request.setValue("application/json", "Content-Type");
    request.setValue("application/json", "Accept");
    request.httpBody = std::move(encoded);
    auto task = urlSession_.dataTask(std::move(request), [completion = std::move(completion)](
                                                             auto data, auto response, auto error) {
        completion(checkAnswer<Answer>(data, response, error));
    });
    // Started before it is handed back, so the completion may already have run when the caller
    // receives the task.
    task->resume();
    return task;
}

// Sends a version request for a record that someone waits on. onAnswer runs for a decoded answer;
// after an error the record keeps the value it was created with.
template <class Value>
void FirmwareManager::sendVersionQuery(const std::string& target, std::shared_ptr<RequestRecord<Value>> record,
                                       std::function<void(VersionResponse&)> onAnswer) {
    auto task = sendServiceRequest<VersionResponse>(
        versionPath, GetVersionUrlBody{.target = target},
        [record, onAnswer = std::move(onAnswer)](std::variant<VersionResponse, CommonError> result) {
            if (auto* answer = std::get_if<VersionResponse>(&result)) onAnswer(*answer);
            // Signalled on success and failure alike, and after the value is written: a waiter
            // would otherwise sit out its whole time or read too early.
            record->signal();
        });
    record->track(std::move(task));
}

void FirmwareManager::fetchWebVersion(const std::string& model, std::shared_ptr<VersionRecord> record) {
    sendVersionQuery(model, record, [self = shared_from_this(), model, record](VersionResponse& answer) {
        // An answer without a version is stored as empty text, which isAtLeast takes as nothing
        // newer.
        record->value = answer.result.version.value_or("");
        std::lock_guard lock(self->lock_);
        // A failed request does not get this far, so it leaves no cache entry and the next
        // question asks the service again.
        self->tempVersionDic_[model] = record->value;
    });
}

void FirmwareManager::fetchVersionResponse(const std::string& target, std::shared_ptr<VersionResponseRecord> record) {
    sendVersionQuery(target, record, [record](VersionResponse& answer) { record->value = std::move(answer); });
}

// Asks the service where a file can be fetched. The completion gets a Link once the answer
// decodes, its address parses and its transport is accepted; otherwise it gets the error of the
// first step that failed.
std::shared_ptr<URLSessionTask> FirmwareManager::generateLink(const std::string& tag, const std::string& path,
                                                              const std::string& target, LinkCompletion completion) {
    return sendServiceRequest<DownloadURLResponse>(
        linkPath, GenerateLinkUrlBody{.tag = tag, .path = path, .target = target},
        [completion = std::move(completion)](std::variant<DownloadURLResponse, CommonError> result) {
            if (auto* error = std::get_if<CommonError>(&result)) return completion(*error);
            const auto& answer = std::get<DownloadURLResponse>(result).result;
            auto url = URL::parse(answer.url);
            if (!url) return completion(CommonError::jsonParsingError("dataCorrupted(url is not a valid address)"));
            // A firmware image is flashed onto the camera: it must not come over an open line.
            if (!AppConfiguration::isTrustedTransport(*url)) {
                return completion(CommonError::networkError(
                    {URLError::Code::badURL, "The download link is not an https address."}));
            }
            // The checksum may be dropped here for its form; whether a link without one will do is
            // decided by downloadFile.
            completion(Link{std::move(*url), announcedMD5(answer.checksum)});
        });
}

std::shared_ptr<URLSessionTask> FirmwareManager::download(const Link& link, const fs::path& destination,
                                                          DownloadCompletion completion) {
    // Goes out without the service token, which sendServiceRequest adds to its own requests: the
    // link may point to another host.
    URLRequest request(link.url);
    request.timeoutInterval = configuration_.requestTimeout;
    // Destination and checksum are captured by value, because the referenced arguments may be gone
    // when the transfer ends.
    auto task = urlSession_.downloadTask(
        std::move(request), [destination, checksum = link.checksum, completion = std::move(completion)](
                                auto location, auto response, auto error) {
            auto failure = keepDownload(location, response, error, destination, checksum);
            // What is not kept goes before the caller hears: the folder then holds the files alone.
            std::error_code ignored;
            // The overload with an error code does not throw, so a failed removal cannot keep the
            // completion from running.
            if (location) fs::remove(*location, ignored);
            completion(std::move(failure));
        });
    task->resume();
    return task;
}

// Blocks the calling thread while two chained requests run: the link, then the file. One record
// serves both, so transferBound covers the two together and not each of them.
bool FirmwareManager::downloadFile(const std::string& tag, const std::string& path, const std::string& model,
                                   const fs::path& saveTo, Checksum checksum) {
    // Starts as true and is turned to false by fail, so a run without a failure needs no further
    // write.
    auto record = std::make_shared<RequestRecord<bool>>(true);
    auto fail = [record](const std::string& description) {
        Log::line("[downloadFile(tag:path:model:saveTo:)] failed. (" + description + ")");
        record->value = false;
    };
    auto link = generateLink(tag, path, model, [self = shared_from_this(), record, saveTo, fail, checksum](LinkResult result) {
        const auto* found = std::get_if<Link>(&result);
        // Replaces the link with an error, so the lines below log and end this case like a request
        // that failed.
        if (found && !found->checksum && checksum == Checksum::required) result = CommonError::checksumMissing();
        if (auto* error = std::get_if<CommonError>(&result)) fail(error->description());
        // If the waiter has given up, the transfer is not started. The signal is still given on
        // this path, since no later completion will do it.
        if (!std::holds_alternative<Link>(result) || record->abandoned()) {
            record->signal();
            return;
        }
        record->track(self->download(std::get<Link>(result), saveTo, [record, fail](std::optional<DownloadFailure> failure) {
            if (failure) fail(describe(*failure));
            record->signal();
        }));
    });
    record->track(std::move(link));
    // The value is read after the record has been signalled; on a time-out it is left alone, as a
    // callback might still be writing it.
    if (record->wait(configuration_.transferBound)) return record->value;
    Log::line("[downloadFile(tag:path:model:saveTo:)] failed. (timed out)");
    return false;
}

std::string FirmwareManager::newestVersion(const std::string& model) {
    if (auto cached = cachedVersion(model)) return *cached;
    // The status row asks while it is drawn: a window frozen for the time-out
    // of every query is worse than an answer that comes with the next redraw.
    if (MainLoop::isMainThread()) {
        askNewestVersionInBackground(model);
        // Empty means not known yet. isAtLeast reads it as up to date, so no upgrade shows until
        // the background answer is in.
        return "";
    }
    return askNewestVersion(model);
}

// Nothing means that no answer has been stored; empty text means the service answered without
// naming a version.
std::optional<std::string> FirmwareManager::cachedVersion(const std::string& model) const {
    std::lock_guard lock(lock_);
    const auto cached = tempVersionDic_.find(model);
    if (cached == tempVersionDic_.end()) return std::nullopt;
    return cached->second;
}

std::string FirmwareManager::askNewestVersion(const std::string& model) {
    auto record = std::make_shared<VersionRecord>("");
    fetchWebVersion(model, record);
    // A time-out and a failed request both come back as empty text.
    return record->wait(configuration_.requestTimeout) ? record->value : "";
}

void FirmwareManager::askNewestVersionInBackground(const std::string& model) {
    {
        std::lock_guard lock(lock_);
        // insert reports false when the model is already in the set, so repeated redraws do not
        // queue the same question again. The block ends the lock before the work is dispatched.
        if (!modelsAskedInBackground_.insert(model).second) return;
    }
    DispatchQueue::global().async([self = shared_from_this(), model] {
        self->askNewestVersion(model);
        {
            std::lock_guard lock(self->lock_);
            // Taken out after success and failure alike, so that a later redraw can ask again
            // after a failed query.
            self->modelsAskedInBackground_.erase(model);
        }
        // The lock is released by now, because cachedVersion takes it itself. Nothing is posted
        // after a failure: a redraw in response would ask at once and could go round without end.
        if (self->cachedVersion(model)) postStatusDidGet();
    });
}

// May wait for the service when called off the main thread with nothing cached; on the main thread
// an unknown version counts as latest.
bool FirmwareManager::isLatest(const std::string& model, const std::string& currentVersion) {
    return isAtLeast(currentVersion, newestVersion(model));
}

bool FirmwareManager::isAtLeast(std::string_view currentVersion, std::string_view newest) {
    // With no newest version known there is nothing to offer, so the camera counts as up to date.
    if (newest.empty()) return true;
    // The shorter version is filled up with zeros, or "1.2" would rank below "1.2.0" for its
    // length alone. For 1.9.0 against 1.10 the comparison is 1.9.0 with 1.10.0, and the answer is
    // false.
    auto current = split(currentVersion);
    auto latest = split(newest);
    while (current.size() < latest.size()) current.emplace_back("0");
    while (latest.size() < current.size()) latest.emplace_back("0");
    return compareNumerically(join(current), join(latest)) >= 0;
}

std::optional<FirmwareImage> FirmwareManager::downloadFirmware(const std::string& model) {
    const auto fileName = QXRModels::firmwareFileNameByModel(model);
    if (!fileName) {
        Log::line("[downloadFirmware(model:)] " + model + "'s firmware filename not found");
        return std::nullopt;
    }
    // An image without a usable announced MD5 is refused, so what is returned below was checked
    // against one.
    if (!downloadFile("firmware", std::string(firmwareFolder) + *fileName, model, resourceURL_ / *fileName,
                      Checksum::required)) {
        Log::line("[downloadFirmware(model:)] download failed");
        return std::nullopt;
    }
    FirmwareImage image{.folder = resourceURL_, .fileName = *fileName};
    if (const auto extra = QXRModels::extraFirmwareFileByModel(model)) {
        image.extraFileName = std::string(*extra);
        // The outcome of this second download goes to the log alone: the image is returned with
        // extraFileName set in either case.
        const bool fetched = downloadFile("firmware", std::string(firmwareFolder) + *image.extraFileName, model,
                                          resourceURL_ / *image.extraFileName, Checksum::required);
        Log::line("[downloadFirmware(model:)] " + *image.extraFileName + " download " +
                  (fetched ? "success" : "failed"));
    }
    return image;
}

// Hides a third part that is a whole number: "1.20.3" shows as "1.20", while "1.20.b3" is shown in
// full. Fewer than three parts, as in "1.20", give empty text and a console message.
std::string FirmwareManager::displayVersion(std::string_view version) {
    const auto parts = split(version);
    if (parts.size() <= 2) {
        Log::console("Version ERROR\nVersion ERROR\nVersion ERROR\nVersion ERROR\nVersion ERROR\n");
        return "";
    }
    if (isWholeNumber(parts[2])) return parts[0] + "." + parts[1];
    return std::string(version);
}

std::optional<JSON> FirmwareManager::readReleaseNotes() const {
    JSON document;
    try {
        // Reading and parsing both throw on failure, so a missing, oversized or malformed file
        // ends in the same catch.
        document = JSON::parse(resourceFileContents(releaseNotesFile(), largestReleaseNotes));
    } catch (const std::exception& error) {
        Log::line(std::string("[readReleaseNotes()] exception: ") + error.what());
        return std::nullopt;
    }
    // Valid JSON can still be an array or a number; releaseNotes looks up a key and needs an
    // object.
    if (!document.is_object()) return std::nullopt;
    return document;
}

// Walks from the document to the product and on to the model's array. One entry that is not an
// object rejects the whole list, so callers can look up keys in what they get; an empty array
// gives an empty list, not a missing one.
std::optional<std::vector<JSON>> FirmwareManager::releaseNotes(const std::string& model) const {
    const auto document = readReleaseNotes();
    if (!document) return std::nullopt;
    const auto product = document->find("StelvaneBody");
    if (product == document->end() || !product->is_object()) return std::nullopt;
    const auto entries = product->find(model);
    if (entries == product->end() || !entries->is_array() ||
        !std::ranges::all_of(*entries, [](const JSON& entry) { return entry.is_object(); })) {
        return std::nullopt;
    }
    // The entries are copied, because the document they lie in ends with this call.
    return std::vector<JSON>(entries->begin(), entries->end());
}

std::optional<std::string> FirmwareManager::calculateChecksum(const fs::path& fileURL) {
    std::string bytes;
    try {
        // The whole file is read into memory. The limit is the default session's download maximum,
        // so a file that session may fetch is not too large to be digested.
        bytes = resourceFileContents(fileURL, URLSessionConfiguration::defaultConfiguration().maximumDownloadLength);
    } catch (const std::exception& error) {
        Log::line(std::string("[calculateChecksum(fileURL:)] exception: ") + error.what());
        return std::nullopt;
    }
    return MD5::hexDigest(bytes);
}

bool FirmwareManager::downloadReleaseNotes() {
    // exchange sets the flag and gives its old value in one step, so of two calls at once one goes
    // on and the other returns false without waiting.
    if (releaseNotesDownloading_.exchange(true)) return false;
    // Clears the flag on each way out, exceptions included. It is created after the test above, so
    // a refused call does not reset the flag of the running one.
    struct Finished {
        std::atomic<bool>& running;
        ~Finished() { running = false; }
    } finished{releaseNotesDownloading_};

    auto record = std::make_shared<VersionResponseRecord>(std::nullopt);
    fetchVersionResponse("releasenote", record);
    // The record can be signalled and still hold no value when the request failed, hence the
    // second test.
    if (!record->wait(configuration_.requestTimeout) || !record->value) {
        Log::line("[downloadReleaseNotes()] releasenote's firmware checksum not found");
        return false;
    }
    const VersionResponse::Result& answer = record->value->result;
    // The stored copy is digested first, so unchanged notes cost one query and no transfer.
    if (calculateChecksum(releaseNotesFile()) == answer.checksum) {
        Log::line("[downloadReleaseNotes()] local file is the latest version");
        return true;
    }
    // Fetched under a name of its own, so the notes in use stay readable until the new document
    // has been checked.
    const fs::path fetched = resourceURL_ / "ReleaseNote.json.download";
    if (!downloadFile("firmware", answer.path, "releasenote", fetched)) {
        Log::line("[downloadReleaseNotes()] download failed");
        return false;
    }
    // The digest tested here is the one from the version answer, apart from any checksum that came
    // with the link.
    return replaceReleaseNotes(fetched, answer.checksum);
}

// The fetched document takes the old copy's place only when it is the one
// announced (a digest in either case) and the notes can be read from it; a
// link may serve anything with status 200, an error page as well.
bool FirmwareManager::replaceReleaseNotes(const fs::path& fetched, const std::optional<std::string>& checksum) {
    std::string refusal;
    try {
        // The limit is the one readReleaseNotes uses, so a document kept here is not too large to
        // read later. Digest and parser work on the same bytes, read once.
        const std::string document = resourceFileContents(fetched, largestReleaseNotes);
        if (!checksum) {
            refusal = "no checksum was announced";
        } else if (!equalIgnoringCase(MD5::hexDigest(document), *checksum)) {
            refusal = "its checksum is not the announced one";
        } else if (!JSON::parse(document, nullptr, /*allow_exceptions=*/false).is_object()) {
            // With exceptions off, parse gives a discarded value for malformed text, which is not
            // an object; an array or a plain value is refused here as well.
            refusal = "it is not a JSON object";
        } else {
            FileManager::defaultManager().replaceItem(releaseNotesFile(), fetched);
            return true;
        }
    } catch (const std::exception& error) {
        // Failed reading and failed replacing arrive here and share the clean-up of the refusals
        // above.
        refusal = error.what();
    }
    std::error_code ignored;
    // Removes the fetched copy alone; on a refusal the notes file has not been touched.
    fs::remove(fetched, ignored);
    Log::line("[downloadReleaseNotes()] the fetched document was not kept: " + refusal);
    return false;
}
