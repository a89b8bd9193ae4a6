/*
 * Runs URLSession against real HTTP and HTTPS servers on the loopback address, within the test
 * process. A test gives LoopbackServer a handler, builds a request from server.url(), and waits
 * for the completion through fetch(), through the download fixture or by running the main loop.
 * Completions write into local variables by reference, so a test has to wait for them before it
 * returns. Wall-clock and virtual time are both in play: some bounds use steady_clock, others the
 * shared Clock that DispatchSemaphore and MainLoop waits follow.
 */
#include "Platform/Foundation/DispatchSemaphore.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Network/DownloadPart.h"
#include "Platform/Network/URLSession.h"
#include "tests/fixtures/DownloadParts.h"
#include "tests/fixtures/Gzip.h"
#include "tests/fixtures/HalvedBody.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A server on 127.0.0.1 running the test's handler. A handler that calls
// hold() keeps its request until the server goes.
class LoopbackServer {
public:
    // Uses the server passed in, such as a TLS one, or makes a plain HTTP server when there is
    // none. The one handler answers GET and POST on every path.
    explicit LoopbackServer(httplib::Server::Handler handler, std::unique_ptr<httplib::Server> server = nullptr)
        : server_(server ? std::move(server) : std::make_unique<httplib::Server>()) {
        server_->Get(".*", handler);
        server_->Post(".*", handler);
        // The system picks a free port. It is known before the thread starts, so url() can be used
        // as soon as the constructor is done.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::yield();  // else a quick stop() is lost
    }
    // Held handlers are let go before the server is stopped, because its thread can't be joined
    // while a handler still waits in hold().
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex that hold() waits with, so that a handler can't see the old
            // value and then miss the notification.
            released_ = true;
        }
        releasedChanged_.notify_all();
        server_->stop();
        thread_.join();
    }

    // The path follows the port directly, so it must begin with a slash.
    URL url(const std::string& path, const std::string& scheme = "http") const {
        return *URL::parse(scheme + "://127.0.0.1:" + std::to_string(port_) + path);
    }

    // Called from a handler on a server thread. Once the server is going, a late call returns at
    // once, since the predicate is already true.
    void hold() {
        std::unique_lock lock(mutex_);
        releasedChanged_.wait(lock, [this] { return released_; });
    }

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    // Guarded by mutex_. It changes to true once and never back.
    bool released_ = false;
};

// What a completion was given, and whether it ran on the main thread. The optionals keep "nothing
// was delivered" apart from an empty value.
struct Received {
    std::optional<std::string> data;
    std::optional<HTTPURLResponse> response;
    std::optional<URLError> error;
    bool onMainThread = false;
};

// Runs one data task to its end. whileRunning is called on the calling thread after resume() and
// before the wait, so it can act on a task in flight. The caller then blocks, so the session must
// complete on some other queue: one bound to the main queue could not finish while the main thread
// waits here.
Received fetch(const URLSession& session, URLRequest request,
               const std::function<void(URLSessionTask&)>& whileRunning = nullptr) {
    Received received;
    DispatchSemaphore done(0);
    auto task = session.dataTask(std::move(request), [&](auto data, auto response, auto error) {
        received = {data, response, error, MainLoop::isMainThread()};
        // Signalled last, so that received is fully written before the waiting thread reads it.
        done.signal();
    });
    task->resume();
    if (whileRunning) whileRunning(*task);
    EXPECT_TRUE(done.wait(10min));
    return received;
}

// Gives nullopt when there was no error, so a test can compare with an expected code without
// checking for the error first.
std::optional<URLError::Code> errorCode(const Received& received) {
    if (!received.error) return std::nullopt;
    return received.error->code;
}

TEST(URLSession, SendsTheMethodHeaderFieldsAndBody) {
    // Written on a server thread and read only after fetch() has returned, when the handler has
    // finished.
    httplib::Request seen;
    LoopbackServer server([&](const httplib::Request& request, httplib::Response&) { seen = request; });
    URLRequest request(server.url("/v1/api/get/version"));
    request.httpMethod = "POST";
    request.setValue("secret-token", "Authorization");
    request.setValue("application/json", "Content-Type");
    request.httpBody = R"({"tag":"firmware"})";

    fetch(URLSession(), request);

    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/v1/api/get/version");
    EXPECT_EQ(seen.get_header_value("Authorization"), "secret-token");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(seen.body, R"({"tag":"firmware"})");
}

TEST(URLSession, DeliversTheStatusAndBodyOfEveryAnswer) {
    struct Case {
        int status;
        std::string body;
    };
    for (const Case& c : {Case{200, R"({"code":200})"}, Case{404, "not here"}, Case{500, R"({"result":{}})"},
                          Case{200, ""}, Case{204, ""}}) {
        // A status such as 404 or 500 is no error for the session. It arrives as a response with
        // its body, and the caller has to look at the status.
        LoopbackServer server([&](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            if (!c.body.empty()) response.set_content(c.body, "text/plain");
        });
        const Received received = fetch(URLSession(), URLRequest(server.url("/answer")));
        ASSERT_FALSE(received.error) << received.error->localizedDescription;
        ASSERT_TRUE(received.response);
        EXPECT_EQ(received.response->statusCode, c.status);
        // No body at all is told apart from a body.
        EXPECT_EQ(received.data, c.body.empty() ? std::nullopt : std::optional(c.body)) << c.status;
    }
}

// How a server may send a body: as it stands, compressed, or in chunks of no announced length.
struct Served {
    std::string body;
    bool gzip = false;
    bool chunked = false;

    // Compression comes first, then the choice of how the length is told: set_content() announces
    // it and the chunked provider does not.
    void into(httplib::Response& response) const {
        if (gzip) response.set_header("Content-Encoding", "gzip");
        const std::string wire = gzip ? gzipped(body) : body;
        if (!chunked) return response.set_content(wire, "application/octet-stream");
        // wire is captured by value because the provider runs after into() has returned.
        response.set_chunked_content_provider("application/octet-stream", [wire](std::size_t, httplib::DataSink& sink) {
            sink.write(wire.data(), wire.size());
            sink.done();
            return true;
        });
    }
};

TEST(URLSession, AnAnswerLongerThanTheLimitOnceDecodedFails) {
    URLSessionConfiguration configuration;
    // Bodies of 1000 and 1001 bytes pin the boundary: a body exactly as long as the limit still
    // fits.
    configuration.maximumDataLength = 1000;
    struct Row {
        const char* name;
        Served served;
        bool fits;
    };
    // The flags after a body are gzip and chunked, in that order.
    const Row rows[] = {
        {"at the limit", {std::string(1000, 'a')}, true},
        {"one byte over", {std::string(1001, 'a')}, false},
        {"compressed, decoding to the limit", {std::string(1000, 'a'), true}, true},
        // Some four kilobytes on the wire.
        {"compressed, decoding to a megabyte", {std::string(1 << 20, 'a'), true}, false},
        {"in chunks, over", {std::string(5000, 'a'), false, true}, false},
    };
    for (const Row& row : rows) {
        LoopbackServer server([&](const httplib::Request&, httplib::Response& response) { row.served.into(response); });
        const Received received = fetch(URLSession(configuration), URLRequest(server.url("/v1/api/get/version")));
        if (row.fits) {
            EXPECT_EQ(received.data, row.served.body) << row.name;
            continue;
        }
        EXPECT_EQ(errorCode(received), URLError::Code::dataLengthExceedsMaximum) << row.name;
        EXPECT_EQ(received.error->localizedDescription, "The answer is longer than the limit of 1000 bytes.");
        // What had arrived before the limit was passed is not handed over.
        EXPECT_FALSE(received.data);
    }
}

TEST(URLSession, ARequestWithNoAnswerTimesOutOnTheWallClock) {
    // The handler needs the server it belongs to, which is still being built when the handler is
    // made. It goes through this pointer, which is set before the first request is sent.
    LoopbackServer* self = nullptr;
    LoopbackServer server([&](const httplib::Request&, httplib::Response&) { self->hold(); });
    self = &server;
    URLRequest request(server.url("/never"));
    request.timeoutInterval = 200ms;
    const auto start = std::chrono::steady_clock::now();

    const Received received = fetch(URLSession(), request);

    EXPECT_EQ(errorCode(received), URLError::Code::timedOut);
    EXPECT_FALSE(received.response);
    // Five seconds leave a slow machine plenty of room over the timeout of 200 ms and still show
    // that the wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(URLSession, CancelEndsATransferInFlightAtOnce) {
    LoopbackServer* self = nullptr;
    std::promise<void> arrived;
    LoopbackServer server([&](const httplib::Request&, httplib::Response&) {
        // Tells the test that the request has reached the server, so that the cancel hits a
        // transfer under way. A promise can be fulfilled only once, which suits a test that sends
        // one request.
        arrived.set_value();
        self->hold();
    });
    self = &server;
    const auto start = std::chrono::steady_clock::now();

    const Received received = fetch(URLSession(), URLRequest(server.url("/never")), [&](URLSessionTask& task) {
        // A failed ASSERT leaves only this lambda. fetch() goes on to wait for the completion.
        ASSERT_EQ(arrived.get_future().wait_for(10s), std::future_status::ready);
        task.cancel();
    });

    EXPECT_EQ(errorCode(received), URLError::Code::cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// A worker blocked on the network holds virtual time still, so a bounded wait
// lasts as long as the real transfer does.
TEST(URLSession, ASlowAnswerIsNotCutShortByAVirtualBound) {
    LoopbackServer server([](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(300ms);
        response.set_content("late", "text/plain");
    });
    // The shared clock runs on virtual time, while the handler above sleeps for 300 ms of real
    // time.
    const auto start = Clock::shared().now();
    DispatchSemaphore done(0);
    std::optional<std::string> data;
    // Session and task are temporaries that are gone after this statement, and the transfer has to
    // run to its end without them.
    URLSession().dataTask(URLRequest(server.url("/slow")), [&](auto body, auto, auto) {
        data = body;
        done.signal();
    })->resume();

    ASSERT_TRUE(done.wait(1s));
    EXPECT_EQ(data, "late");
    // Less virtual time than the bound has passed, so the signal ended the wait and not the limit.
    EXPECT_LT(Clock::shared().now() - start, 1s);
}

TEST(URLSession, CompletionsRunOnTheSessionsQueue) {
    LoopbackServer server([](const httplib::Request&, httplib::Response& response) { response.set_content("x", "text/plain"); });
    // A session made without a queue completes away from the main thread.
    EXPECT_FALSE(fetch(URLSession(), URLRequest(server.url("/"))).onMainThread);

    // Plain variables are enough here, since the completion and the predicate below both run on
    // the main thread.
    bool done = false;
    bool onMainThread = false;
    URLSession mainQueueSession(URLSessionConfiguration::defaultConfiguration(), DispatchQueue::main());
    mainQueueSession.dataTask(URLRequest(server.url("/")), [&](auto, auto, auto) {
        onMainThread = MainLoop::isMainThread();
        done = true;
    })->resume();
    // The completion can run only while the main loop does. Blocking on a semaphore as fetch()
    // does would never let it through.
    ASSERT_TRUE(MainLoop::runUntil([&] { return done; }, 10min));
    EXPECT_TRUE(onMainThread);
}

class URLSessionDownload : public testing::Test {
protected:
    // Points TMPDIR at a folder of the test's own before a session is made, so that files left by
    // a download can be seen there.
    void SetUp() override { environment_.set("TMPDIR", folder_.path()); }

    struct Downloaded {
        std::optional<std::string> contents;
        std::optional<fs::path> location;
        std::optional<int> status;
        std::optional<URLError> error;
    };

    // Runs one download to its end and copies out what the completion was given, because the file
    // itself does not outlast the completion.
    Downloaded download(const URL& url, URLSessionConfiguration configuration = {}) {
        Downloaded downloaded;
        DispatchSemaphore done(0);
        URLSession session(configuration);
        session.downloadTask(URLRequest(url), [&](auto location, auto response, auto error) {
            downloaded.location = location;
            // Has to be read here: once the completion has returned, location is only the path of
            // a file that has gone.
            if (location) downloaded.contents = FileManager::defaultManager().contents(*location);
            if (response) downloaded.status = response->statusCode;
            downloaded.error = error;
            done.signal();
        })->resume();
        EXPECT_TRUE(done.wait(10min));
        // done is signalled while the completion is still running. Waiting for an empty block on
        // the same queue lets it finish, so a test can then check that the file was removed.
        session.delegateQueue().sync([] {});  // the completion has returned
        return downloaded;
    }

    bool temporaryFolderIsEmpty() const { return fs::is_empty(folder_.path()); }
    const fs::path& temporaryFolder() const { return folder_.path(); }

private:
    // Declared before environment_ and therefore destroyed after it, so the folder outlasts the
    // setting that points to it.
    TemporaryFolder folder_;
    ScopedEnvironment environment_;
};

TEST_F(URLSessionDownload, TheBodyArrivesInATemporaryFileThatGoesAfterTheCompletion) {
    LoopbackServer server([](const httplib::Request& request, httplib::Response& response) {
        response.status = request.path == "/FWKV7482.bin" ? 200 : 404;
        response.set_content(request.path == "/FWKV7482.bin" ? "image bytes" : "missing", "application/octet-stream");
    });
    for (auto [path, status, contents] : {std::tuple{"/FWKV7482.bin", 200, "image bytes"},
                                          std::tuple{"/FWNONE.bin", 404, "missing"}}) {
        const Downloaded downloaded = download(server.url(path));
        // A 404 counts as a download too. Its body lands in a file like any other, and only the
        // status tells the two apart.
        ASSERT_FALSE(downloaded.error) << downloaded.error->localizedDescription;
        EXPECT_EQ(downloaded.status, status);
        EXPECT_EQ(downloaded.contents, contents);
        EXPECT_FALSE(fs::exists(*downloaded.location));
    }
}

TEST_F(URLSessionDownload, AnAnswerCutOffPartWayFailsAndLeavesNoFile) {
    LoopbackServer server([](const httplib::Request&, httplib::Response& response) {
        // Announces 1000 bytes, sends 11 and gives up by returning false, so the transfer ends
        // with 989 bytes still owed.
        response.set_content_provider(1000, "application/octet-stream", [](std::size_t, std::size_t, httplib::DataSink& sink) {
            sink.write("only a part", 11);
            return false;
        });
    });
    const Downloaded downloaded = download(server.url("/FWKV7482.bin"));
    ASSERT_TRUE(downloaded.error);
    EXPECT_EQ(downloaded.error->code, URLError::Code::networkConnectionLost);
    EXPECT_FALSE(downloaded.location);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

// An empty body leaves nothing that could pass for the file.
TEST_F(URLSessionDownload, AnEmptyBodyGivesNoFile) {
    LoopbackServer server([](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    const Downloaded downloaded = download(server.url("/FWKV7482.bin"));
    // Neither the error nor the status shows that there is no file. A caller has to check location
    // itself.
    EXPECT_FALSE(downloaded.error);
    EXPECT_EQ(downloaded.status, 200);
    EXPECT_FALSE(downloaded.location);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(URLSessionDownload, ABodyLongerThanTheLimitFailsAndLeavesNoFile) {
    URLSessionConfiguration configuration;
    configuration.maximumDownloadLength = 1000;
    // Announced, refused before it comes; unannounced, cut off where it passes the limit.
    for (const Served& served : {Served{std::string(1001, 'x')}, Served{std::string(1 << 20, 'x'), true, true}}) {
        LoopbackServer server([&](const httplib::Request&, httplib::Response& response) { served.into(response); });
        const Downloaded downloaded = download(server.url("/FWKV7482.bin"), configuration);
        ASSERT_TRUE(downloaded.error);
        EXPECT_EQ(downloaded.error->code, URLError::Code::dataLengthExceedsMaximum);
        EXPECT_FALSE(downloaded.location);
        EXPECT_TRUE(temporaryFolderIsEmpty());
    }
    // A body of exactly 1000 bytes passes under the same configuration, so the limit is inclusive
    // here as well.
    LoopbackServer server([](const httplib::Request&, httplib::Response& response) { Served{std::string(1000, 'x')}.into(response); });
    EXPECT_EQ(download(server.url("/FWKV7482.bin"), configuration).contents, std::string(1000, 'x'));
}

// A body arrives in the downloads folder the session names, made when
// missing; a cleaner there leaves the part while its task has it.
TEST_F(URLSessionDownload, TheBodyArrivesInTheSessionsDownloadsFolder) {
    // Sends one half and keeps the other back until release(), which gives the test a moment when
    // the download is certainly unfinished.
    HalvedBody body(std::string(1'000'000, 'x'));
    LoopbackServer server([&](const httplib::Request&, httplib::Response& response) { body.send(response); });
    TemporaryFolder data;
    URLSessionConfiguration configuration;
    configuration.downloadsFolder = data.path() / "Application Support";
    // On the main queue both handlers run inside runUntil() on this thread, so the files can be
    // inspected between two steps of the loop.
    URLSession session(configuration, DispatchQueue::main());
    std::int64_t received = 0;
    std::optional<std::string> contents;
    auto task = session.downloadTask(URLRequest(server.url("/FWKV7482.bin")), [&](auto location, auto, auto) {
        if (location) contents = FileManager::defaultManager().contents(*location);
    });
    task->setProgressHandler([&](std::int64_t bytes, std::int64_t) { received = bytes; });
    task->resume();
    // Waits until exactly the first half has been counted. The part file then exists, and the task
    // still has it.
    ASSERT_TRUE(MainLoop::runUntil([&] { return received == static_cast<std::int64_t>(body.half()); }, 10min));

    EXPECT_EQ(downloadPartsIn(configuration.downloadsFolder).size(), 1u);
    EXPECT_TRUE(downloadPartsIn(temporaryFolder()).empty());
    // The clean-up meets a part whose task is still running and must leave it, as the unchanged
    // count shows.
    DownloadPart::removeAbandoned(configuration.downloadsFolder);
    EXPECT_EQ(downloadPartsIn(configuration.downloadsFolder).size(), 1u);

    body.release();
    // contents is set inside the completion, while the file is still there.
    ASSERT_TRUE(MainLoop::runUntil([&] { return contents.has_value(); }, 10min));
    EXPECT_EQ(contents->size(), body.size());
    EXPECT_TRUE(downloadPartsIn(configuration.downloadsFolder).empty());
}

TEST(URLSession, ReportsTheBytesReceivedAgainstTheAnnouncedLengthWhileTheAnswerArrives) {
    // With an announced length the reports carry the full size as the expected value, and without
    // one they carry transferSizeUnknown.
    for (bool announced : {true, false}) {
        HalvedBody body(std::string(1'000'000, 'x'));
        LoopbackServer server([&](const httplib::Request&, httplib::Response& response) { body.send(response, announced); });
        URLSession session(URLSessionConfiguration::defaultConfiguration(), DispatchQueue::main());
        std::vector<std::pair<std::int64_t, std::int64_t>> reports;
        bool completed = false;
        std::size_t reportsAtCompletion = 0;
        auto task = session.downloadTask(URLRequest(server.url("/FWKV7482.bin")), [&](auto location, auto, auto error) {
            EXPECT_TRUE(location) << (error ? error->localizedDescription : "");
            completed = true;
            // Compared with the final number once the main loop is idle, so a report that came
            // after the completion would show up.
            reportsAtCompletion = reports.size();
        });
        task->setProgressHandler([&](std::int64_t received, std::int64_t expected) {
            EXPECT_FALSE(completed);
            reports.emplace_back(received, expected);
        });
        task->resume();
        const auto size = static_cast<std::int64_t>(body.size());
        const std::int64_t expected = announced ? size : URLSessionTask::transferSizeUnknown;

        // Half the body has come and is counted while the rest is still held back.
        ASSERT_TRUE(MainLoop::runUntil([&] { return !reports.empty() && reports.back().first == size / 2; }, 10min))
            << announced;
        EXPECT_EQ(reports.back().second, expected);
        EXPECT_FALSE(completed);
        // Comes only after the checks on the first half. Released earlier, the rest could arrive
        // before they were made.
        body.release();
        ASSERT_TRUE(MainLoop::runUntil([&] { return completed; }, 10min));
        MainLoop::runUntilIdle();

        EXPECT_EQ(reports.size(), reportsAtCompletion);
        EXPECT_EQ(reports.back().first, size);
        EXPECT_EQ(reports.back().second, expected);
        // The counts may repeat but never go down.
        for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1].first, reports[i].first);
        // The task still answers with its final counts after it has completed.
        EXPECT_EQ(task->countOfBytesReceived(), size);
        EXPECT_EQ(task->countOfBytesExpectedToReceive(), expected);
    }
}

TEST(URLSession, RefusesWhatIsNotPlainHTTPAndFieldsThatBreakLines) {
    int served = 0;
    LoopbackServer server([&](const httplib::Request& request, httplib::Response& response) {
        // Counting the requests that arrive tells a refusal before sending from one made after an
        // answer.
        ++served;
        response.set_redirect("ftp://127.0.0.1/FWKV7482.bin");
    });
    URLRequest injected(server.url("/"));
    // The line break in the value would start a header field of its own. The request must fail
    // with badURL before anything is sent, so the server count stays 0.
    injected.setValue("token\r\nX-Injected: 1", "Authorization");
    struct Case {
        URLRequest request;
        URLError::Code expected;
        int served;
    };
    for (const Case& c : {Case{URLRequest(*URL::parse("ftp://127.0.0.1/FWKV7482.bin")), URLError::Code::unsupportedURL, 0},
                          Case{URLRequest(server.url("/moved")), URLError::Code::unsupportedURL, 1},
                          Case{injected, URLError::Code::badURL, 0}}) {
        // Set back for each case. The ftp URL is refused unsent and leaves 0, while "/moved" is
        // sent once and fails on its redirect to ftp, which leaves 1.
        served = 0;
        EXPECT_EQ(errorCode(fetch(URLSession(), c.request)), c.expected) << c.request.url.absoluteString();
        EXPECT_EQ(served, c.served);
    }
}

// A self-signed certificate for 127.0.0.1.
std::pair<X509*, EVP_PKEY*> selfSignedCertificate() {
    // The caller owns the key and the certificate returned here and must free both.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    // The stored version counts from zero, so 2 means X.509 version 3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from now on for 3600 seconds, which is one hour.
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Naming the subject as issuer makes the certificate self-signed. The signature comes last
    // because it covers the fields set before it.
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());
    return {certificate, key};
}

TEST(URLSession, RefusesAServerWhoseCertificateIsNotTrusted) {
    auto [certificate, key] = selfSignedCertificate();
    bool served = false;
    {
        // The enclosing block ends the server and joins its thread before served is read and
        // before the certificate and key are freed.
        LoopbackServer server([&](const httplib::Request&, httplib::Response&) { served = true; },
                              std::make_unique<httplib::SSLServer>(certificate, key));
        URLSessionConfiguration configuration;
        configuration.tlsMinimumSupportedProtocolVersion = TLSProtocolVersion::TLSv12;
        const Received received = fetch(URLSession(configuration), URLRequest(server.url("/", "https")));
        // The certificate vouches for itself and no trusted authority stands behind it, so the
        // handshake has to fail although the name matches the address.
        EXPECT_EQ(errorCode(received), URLError::Code::serverCertificateUntrusted)
            << (received.error ? received.error->localizedDescription : "no error");
    }
    // The connection ended before a request was sent, so the handler did not run.
    EXPECT_FALSE(served);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

}  // namespace
