/*
 * Runs one HTTP transfer through a curl multi handle and hands the result to a completion.
 * resume() puts perform() on a global queue; it checks the request, opens a DownloadPart for a
 * download and calls transfer(), which drives curl until the answer ends, the task is cancelled or
 * the connection stays idle too long. The Outcome then moves to the delegate queue, where
 * deliver() calls the completion. curl's callbacks fill a Sink on the worker, while cancel() may
 * come from another thread and reaches the worker through cancelled_ and multi_ under mutex_.
 */
#include "Platform/Network/URLSessionTask.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Network/DownloadPart.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

// What perform() hands to deliver(). body stays empty for a download, whose bytes go to the part's
// file, while bodyLength counts the decoded bytes of a finished transfer of either kind.
struct URLSessionTask::Outcome {
    std::string body;
    std::uint64_t bodyLength = 0;
    std::optional<std::filesystem::path> file;
    std::unique_ptr<DownloadPart> part;  // the file's, held until its completion has returned
    std::optional<HTTPURLResponse> response;
    std::optional<URLError> error;
};

namespace {

using Outcome = URLSessionTask::Outcome;
using Code = URLError::Code;
// The network runs on real time: the time-out of a transfer blocked on a
// socket is measured on the steady clock, since virtual time stands still then.
using SteadyClock = std::chrono::steady_clock;

Outcome failure(Code code, std::string description) {
    Outcome outcome;
    outcome.error = URLError{code, std::move(description)};
    return outcome;
}

// An overlong body also ends as CURLE_WRITE_ERROR, so transfer() tests for that before it asks
// here.
Code codeFor(CURLcode result) {
    switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL: return Code::unsupportedURL;
        case CURLE_URL_MALFORMAT: return Code::badURL;
        case CURLE_COULDNT_RESOLVE_HOST: return Code::cannotFindHost;
        case CURLE_COULDNT_CONNECT: return Code::cannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return Code::timedOut;
        case CURLE_TOO_MANY_REDIRECTS: return Code::httpTooManyRedirects;
        case CURLE_PEER_FAILED_VERIFICATION: return Code::serverCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER: return Code::secureConnectionFailed;
        case CURLE_WRITE_ERROR: return Code::cannotWriteToFile;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return Code::networkConnectionLost;
        default: return Code::unknown;
    }
}

// A line break in a field would let its text add fields of its own.
bool isSafeHeaderText(const std::string& text) {
    // The length of 3 is spelled out because a plain literal would end at the NUL and leave it
    // unsearched.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Loopback traffic never goes through a proxy named in the environment.
std::string noProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* variable : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(variable); value && *value) list.append(",").append(value);
    }
    return list;
}

// State of one transfer that curl's callbacks share. They run inside curl_multi_perform on the
// worker, so it needs no lock. A negative file sends the body to memory; received never passes
// limit.
struct Sink {
    std::string* body;
    int file;
    std::uint64_t limit;
    std::uint64_t received = 0;
    bool overflowed = false;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    std::function<void(std::int64_t, std::int64_t)> progress;
};

// Gets the body as curl decodes it, so the limit holds for what it decodes to.
size_t receiveBody(char* data, size_t size, size_t count, void* context) {
    auto& sink = *static_cast<Sink*>(context);
    const size_t length = size * count;
    sink.lastActivity = SteadyClock::now();
    // Subtracting cannot wrap, as received never exceeds limit, whereas received + length might.
    // With a limit of 100 and 90 received, 10 more bytes pass and 11 are refused whole.
    if (length > sink.limit - sink.received) {
        sink.overflowed = true;
        return 0;  // curl ends the transfer
    }
    sink.received += length;
    if (sink.file < 0) {
        sink.body->append(data, length);
        return length;
    }
    for (size_t written = 0; written < length;) {
        ssize_t n = ::write(sink.file, data + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 0;  // curl reports CURLE_WRITE_ERROR
        written += static_cast<size_t>(n);
    }
    return length;
}

size_t receiveHeader(char*, size_t size, size_t count, void* context) {
    static_cast<Sink*>(context)->lastActivity = SteadyClock::now();
    return size * count;
}

// curl's count of the answer so far; a total of 0 means none announced yet.
int transferProgress(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    static_cast<Sink*>(context)->progress(now, total > 0 ? total : URLSessionTask::transferSizeUnknown);
    return 0;
}

struct Easy {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    ~Easy() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(handle);
    }
};

// curl copies the string options but keeps pointers to the body, the header list, the error buffer
// and the sink, so request, easy and sink must outlive the transfer.
void configure(Easy& easy, const URLRequest& request, const URLSessionConfiguration& configuration,
               const std::string& noProxy, Sink& sink) {
    CURL* h = easy.handle;
    curl_easy_setopt(h, CURLOPT_URL, request.url.absoluteString().c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    // Refuses an answer by its announced length before the body comes. receiveBody still counts,
    // since the length may be missing or be that of the compressed bytes.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, easy.errorText);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (configuration.tlsMinimumSupportedProtocolVersion == TLSProtocolVersion::TLSv12) {
        curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    }

    if (request.httpMethod != "GET" && request.httpMethod != "POST") {
        // Replaces only the method's name in the request: a PUT with a body is otherwise set up as
        // a POST.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.httpMethod.c_str());
    }
    // The fields make the request a POST; a POST always has them.
    if (request.httpBody || request.httpMethod == "POST") {
        const std::string_view body = request.httpBody ? std::string_view(*request.httpBody) : std::string_view("");
        // With the size given, curl does not look for a closing NUL, so a body may hold any bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());  // never null: null would mean "read it"
    }
    for (const auto& [field, value] : request.allHTTPHeaderFields) {
        // "Field;" is how curl sends a field with an empty value.
        const std::string line = value.empty() ? field + ";" : field + ": " + value;
        easy.headers = curl_slist_append(easy.headers, line.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);

    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &receiveBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &receiveHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &transferProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink);
}

}  // namespace

URLSessionTask::URLSessionTask(URLRequest request, URLSessionConfiguration configuration,
                               DispatchQueue delegateQueue, Completion completion)
    : request_(std::move(request)),
      configuration_(configuration),
      delegateQueue_(std::move(delegateQueue)),
      completion_(std::move(completion)) {}

void URLSessionTask::resume() {
    {
        std::lock_guard lock(mutex_);
        // A second resume() does nothing, so the completion cannot run twice.
        if (started_) return;
        started_ = true;
    }
    DispatchQueue::global().async([self = shared_from_this()] {
        // Outcome owns a unique_ptr and cannot be copied; the shared_ptr lets the closure be. self
        // keeps the task alive until delivery, even if the caller drops it.
        auto outcome = std::make_shared<Outcome>(self->perform());
        self->delegateQueue_.async([self, outcome] { self->deliver(*outcome); });
    });
}

void URLSessionTask::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // Cuts curl_multi_poll short. A wakeup that comes just before the poll makes the next one
    // return at once, so none is lost. With no transfer running, the flag alone is left for
    // perform() to find.
    if (multi_) curl_multi_wakeup(multi_);
}

bool URLSessionTask::isCancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

URLSessionTask::Outcome URLSessionTask::perform() {
    if (isCancelled()) return failure(Code::cancelled, "cancelled");
    for (const auto& [field, value] : request_.allHTTPHeaderFields) {
        if (!isSafeHeaderText(field) || !isSafeHeaderText(value)) {
            return failure(Code::badURL, "A header field of the request holds a line break.");
        }
    }
    if (std::holds_alternative<DataCompletion>(completion_)) return transfer(-1);

    const std::filesystem::path& folder = configuration_.downloadsFolder;
    std::unique_ptr<DownloadPart> part;
    try {
        part = std::make_unique<DownloadPart>(folder.empty() ? FileManager::defaultManager().temporaryDirectory()
                                                             : folder);
    } catch (const std::filesystem::filesystem_error& error) {
        return failure(Code::cannotCreateFile, error.what());
    }
    // After an error or an empty body the part is still owned here, and its destructor removes the
    // file on return.
    Outcome outcome = transfer(part->fd());
    // An empty body is no file, as it is no data.
    if (!outcome.error && outcome.bodyLength > 0) {
        outcome.file = part->path();
        outcome.part = std::move(part);
    }
    return outcome;
}

URLSessionTask::Outcome URLSessionTask::transfer(int bodyFile) {
    Outcome outcome;
    const std::uint64_t limit =
        bodyFile < 0 ? configuration_.maximumDataLength : configuration_.maximumDownloadLength;
    Sink sink{&outcome.body, bodyFile, limit};
    sink.progress = [this](std::int64_t received, std::int64_t expected) { noteProgress(received, expected); };
    const std::string noProxy = noProxyList();
    Easy easy;
    if (!easy.handle) return failure(Code::unknown, "The transfer could not be set up.");
    configure(easy, request_, configuration_, noProxy, sink);

    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, easy.handle);
    {
        // From here cancel() can wake the loop; an earlier call has left cancelled_, which the
        // loop reads before it first waits.
        std::lock_guard lock(mutex_);
        multi_ = multi;
    }
    std::optional<CURLcode> result;
    std::optional<URLError> stopped;
    while (!result && !stopped) {
        int running = 0;
        curl_multi_perform(multi, &running);
        // Tested before cancellation, so a transfer that has already ended keeps its own result.
        if (running == 0) {
            int queued = 0;
            CURLMsg* message = curl_multi_info_read(multi, &queued);
            result = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_OK;
            break;
        }
        const auto idle = SteadyClock::now() - sink.lastActivity;
        if (isCancelled()) {
            stopped = URLError{Code::cancelled, "cancelled"};
        } else if (idle >= request_.timeoutInterval) {
            stopped = URLError{Code::timedOut, "The request timed out."};
        } else {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(request_.timeoutInterval - idle);
            // Waits for what is left of the time-out, between 1 ms and 1 s: 60 s left waits at
            // most 1000, and 0.4 ms, which the cast cuts to 0, waits 1 rather than spinning.
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::clamp<long long>(left.count(), 1, 1000)), nullptr);
        }
    }
    {
        // Cleared under the lock before the cleanup below, so cancel() cannot wake a handle that
        // is gone.
        std::lock_guard lock(mutex_);
        multi_ = nullptr;
    }
    curl_multi_remove_handle(multi, easy.handle);
    curl_multi_cleanup(multi);

    if (stopped) return failure(stopped->code, stopped->localizedDescription);
    if (sink.overflowed || *result == CURLE_FILESIZE_EXCEEDED) {
        return failure(Code::dataLengthExceedsMaximum,
                       "The answer is longer than the limit of " + std::to_string(limit) + " bytes.");
    }
    if (*result != CURLE_OK) {
        return failure(codeFor(*result), easy.errorText[0] ? easy.errorText : curl_easy_strerror(*result));
    }
    // The last count, whether or not curl reported it on its own.
    curl_off_t received = 0;
    curl_off_t expected = -1;
    curl_easy_getinfo(easy.handle, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(easy.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    noteProgress(received, expected >= 0 ? expected : transferSizeUnknown);
    long status = 0;
    char* effectiveURL = nullptr;
    curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy.handle, CURLINFO_EFFECTIVE_URL, &effectiveURL);
    auto url = effectiveURL ? URL::parse(effectiveURL) : std::nullopt;
    // A 404 lands here as well: a status is part of the response, not an error. If curl's final
    // address does not parse, the request's own stands in.
    outcome.response = HTTPURLResponse{url.value_or(request_.url), static_cast<int>(status)};
    outcome.bodyLength = sink.received;
    return outcome;
}

void URLSessionTask::noteProgress(std::int64_t received, std::int64_t expected) {
    // Two statements rather than one condition, so both counts are stored even when the first has
    // changed.
    const bool sameReceived = received_.exchange(received) == received;
    const bool sameExpected = expected_.exchange(expected) == expected;
    if (sameReceived && sameExpected) return;
    // Posts a report only when none is waiting. With counts of 10, 20 and 30 noted while the queue
    // is busy, one report runs and reads 30.
    if (progressHandler_ && !progressPosted_.exchange(true)) {
        delegateQueue_.async([self = shared_from_this()] { self->reportProgress(); });
    }
}

void URLSessionTask::reportProgress() {
    // Cleared before the counts are read: a change after this posts a new report, whereas clearing
    // afterwards could lose the last one.
    progressPosted_ = false;
    if (!delivered_) progressHandler_(received_, expected_);
}

void URLSessionTask::deliver(Outcome& outcome) {
    delivered_ = true;
    std::visit(
        [&](auto& completion) {
            using C = std::decay_t<decltype(completion)>;
            if constexpr (std::is_same_v<C, DataCompletion>) {
                std::optional<std::string> data;
                if (!outcome.error && !outcome.body.empty()) data = std::move(outcome.body);
                completion(std::move(data), outcome.response, outcome.error);
            } else {
                completion(outcome.file, outcome.response, outcome.error);
                // Removes the file, so a completion that wants to keep it has to move it away
                // before returning.
                outcome.part.reset();
            }
            completion = nullptr;  // let go of what it captured
        },
        completion_);
}
