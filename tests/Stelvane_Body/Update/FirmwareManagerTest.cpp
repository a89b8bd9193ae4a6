/*
 * Drives a firmware manager through version queries, link requests and downloads, and judges it by
 * the requests the cloud recorded, the files left in the resource folder and the console log.
 * Answers are scripted on a fake cloud before the call that needs them, and a download takes two
 * steps: a link from the service, then a GET on that link. Version lookups run through onWorker
 * where the test wants the blocking path; called directly, they answer from the cache at once and
 * the test turns MainLoop to let the background query finish. State such as the main bundle and
 * notification observers outlives a test, so the tests that touch it put it back.
 */
#include "tests/Stelvane_Body/Update/FirmwareManagerFixture.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "tests/fixtures/DownloadParts.h"
#include "tests/fixtures/Gzip.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <future>
#include <mutex>

using namespace std::chrono_literals;
using JSON = nlohmann::json;
namespace fs = std::filesystem;

namespace {

using FirmwareManagerTest = FirmwareManagerFixture;

TEST_F(FirmwareManagerTest, AVersionQueryPostsTheModelWithTheServiceHeaders) {
    cloud.answerVersion("KV7482", versionResult("KV7482", {{"version", "1.3.0"}}));
    auto manager = makeManager();

    // The lookup has to leave the main thread to wait for the cloud. Called here directly it would
    // give the cached value, which is still empty.
    EXPECT_EQ(onWorker([&] { return manager->newestVersion("KV7482"); }), "1.3.0");

    const auto requests = cloud.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, versionPath);
    EXPECT_TRUE(requests[0].authorized);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    // The whole object is compared, so an extra member in the body fails as surely as a missing
    // one; the order of members doesn't matter.
    EXPECT_EQ(requests[0].json(), JSON({{"tag", "firmware"}, {"category", "QXR"}, {"target", "KV7482"}}));
}

TEST_F(FirmwareManagerTest, AFileIsFetchedByLinkThenByAPlainGetIntoTheResourceFolder) {
    // The link carries a query, while the file is served, recorded and stored under the bare name.
    // A query that leaked into the local file name would fail the path check below.
    cloud.answerLink("KV7482", cloud.url("/objects/FWKV7482.bin?signature=abc"));
    cloud.serveFile("/objects/FWKV7482.bin", FakeCloud::Answer::text("image v1"));
    auto manager = makeManager();

    // Unlike a version lookup, a download waits for its result on the calling thread, so it needs
    // no onWorker.
    const auto fetched = manager->downloadFirmware("KV7482");

    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->path(), manager->resourceURL() / "FWKV7482.bin");
    // This model has a single image. KV7452, tested further down, is one that reports a second
    // file name.
    EXPECT_EQ(fetched->extraFileName, std::nullopt);
    EXPECT_EQ(fileIn(*manager, "FWKV7482.bin"), "image v1");
    const auto requests = cloud.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, linkPath);
    EXPECT_EQ(requests[0].json(), JSON({{"action", "getObject"},
                                        {"category", "QXR"},
                                        {"tag", "firmware"},
                                        {"path", "StelvaneBody/BINFiles/FWKV7482.bin"},
                                        {"target", "KV7482"}}));
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/objects/FWKV7482.bin");
    // The token goes to the service only, never to the file host.
    EXPECT_FALSE(requests[1].header("Authorization"));
}

TEST_F(FirmwareManagerTest, EveryFailureOfALinkRequestHasItsCase) {
    using Case = CommonError::Case;
    using Answer = FakeCloud::Answer;
    // The success rows need an address that parses; no file is served under it in this test.
    const std::string url = cloud.url("/objects/FWKV7482.bin");
    struct Row {
        const char* name;
        std::optional<Answer> answer;  // none: nothing scripted
        std::string target;
        std::optional<Case> expected;  // none: success
    };
    // Success is decided by the HTTP status and the shape of the body: a "code" of 500 inside a
    // 200 answer still yields the link, yet a "code" given as text is a parsing error. Note the
    // two kinds of empty: Answer{} is a reply without a body, while {} scripts no reply at all.
    // "KV\xff" is not valid UTF-8, so the JSON library refuses to serialize the request.
    const std::vector<Row> rows = {
        {"link", Answer::json({{"code", 200}, {"result", {{"url", url}, {"checksum", "x"}}}}), "KV7482", {}},
        {"code not examined", Answer::json({{"code", 500}, {"result", {{"url", url}, {"checksum", ""}}}}), "KV7482", {}},
        {"status 500", Answer::json({{"code", 500}}, 500), "KV7482", Case::invalidStatusCode},
        {"status 404", Answer::text("gone", 404), "KV7482", Case::invalidStatusCode},
        {"no body", Answer{}, "KV7482", Case::dataNotFound},
        {"malformed JSON", Answer::text("{\"code\": 200, \"result\": {"), "KV7482", Case::jsonParsingError},
        {"no url", Answer::json({{"code", 200}, {"result", {{"checksum", ""}}}}), "KV7482", Case::jsonParsingError},
        {"url a number", Answer::json({{"code", 200}, {"result", {{"url", 7}, {"checksum", ""}}}}), "KV7482",
         Case::jsonParsingError},
        {"url not an address", Answer::json({{"code", 200}, {"result", {{"url", "not an address"}, {"checksum", ""}}}}),
         "KV7482", Case::jsonParsingError},
        {"code a text", Answer::json({{"code", "200"}, {"result", {{"url", url}, {"checksum", ""}}}}), "KV7482",
         Case::jsonParsingError},
        {"body not encodable", {}, "KV\xff", Case::jsonParsingError},
    };
    for (const Row& row : rows) {
        // A cloud per row keeps the request count at the end of the loop to that row's own
        // requests.
        FakeCloud rowCloud(token);
        if (row.answer) rowCloud.answer(linkPath, row.target, *row.answer);
        FirmwareManager::Configuration configuration;
        configuration.settings.cloudServiceEndpoint = rowCloud.endpoint();
        configuration.settings.cloudServiceToken = token;
        auto manager = FirmwareManager::create(configuration);
        DispatchSemaphore done(0);
        std::optional<FirmwareManager::LinkResult> result;
        // The result is stored before the signal, so once the wait returns it can be read without
        // a lock.
        manager->generateLink("firmware", "StelvaneBody/BINFiles/FWKV7482.bin", row.target, [&](auto answer) {
            result = answer;
            done.signal();
        });
        ASSERT_TRUE(done.wait(60s)) << row.name;
        // A null pointer here means the variant holds a link. It is turned into an empty optional,
        // which matches the rows that expect success.
        const auto* error = std::get_if<CommonError>(&*result);
        EXPECT_EQ(error ? std::optional(error->kind()) : std::nullopt, row.expected)
            << row.name << ": " << (error ? error->description() : "success");
        // A body that cannot be encoded is never sent.
        EXPECT_EQ(rowCloud.requests().size(), row.answer ? 1u : 0u) << row.name;
    }
}

TEST_F(FirmwareManagerTest, TransportFailuresAreNetworkErrorsAndTheTokenTravelsOnlyInTheClearToThisMachine) {
    struct Row {
        std::string endpoint;
        URLError::Code expected;
    };
    // The first address is well formed and on this machine, so it gets as far as a refused
    // connection. Plain http to another host is turned down for the address itself: badURL, not a
    // failed lookup, shows that no connection was tried. Text that is no address ends in the same
    // code.
    for (const Row& row : {Row{"http://127.0.0.1:1", URLError::Code::cannotConnectToHost},
                           Row{"http://cloud.velmora.example", URLError::Code::badURL},
                           Row{"not an address", URLError::Code::badURL}}) {
        FirmwareManager::Configuration configuration;
        configuration.settings.cloudServiceEndpoint = row.endpoint;
        auto manager = FirmwareManager::create(configuration);
        std::optional<CommonError> error;
        DispatchSemaphore done(0);
        manager->generateLink("firmware", "p", "KV7482", [&](FirmwareManager::LinkResult result) {
            // std::get throws if a link came back, so an unexpected success can't slip through as
            // an error.
            error = std::get<CommonError>(result);
            done.signal();
        });
        ASSERT_TRUE(done.wait(60s));
        EXPECT_EQ(error->kind(), CommonError::Case::networkError) << row.endpoint;
        EXPECT_EQ(error->urlError().code, row.expected) << row.endpoint;
    }
}

TEST_F(FirmwareManagerTest, AnswersWithAndWithoutAVersionAreCachedAndAskedOnce) {
    cloud.answerVersion("KV7482", versionResult("KV7482", {{"version", "1.3.0"}}));
    cloud.answerVersion("KV7486", versionResult("KV7486"));
    // A null version must count the same as a missing one, not as a parsing failure, which would
    // leave the model out of the cache.
    cloud.answerVersion("KV7488", versionResult("KV7488", {{"version", nullptr}}));
    auto manager = makeManager();

    // The second round has to be served from the cache: six lookups, three requests. An empty text
    // is stored for a model without a version, and it is this entry that stops the model from
    // being asked for again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(onWorker([&] { return manager->isLatest("KV7482", "1.2.9"); }));
        EXPECT_TRUE(onWorker([&] { return manager->isLatest("KV7486", "0.0.1"); }));
        EXPECT_TRUE(onWorker([&] { return manager->isLatest("KV7488", "0.0.1"); }));
    }

    EXPECT_EQ(cloud.requests().size(), 3u);
    EXPECT_EQ(manager->tempVersionDic(),
              (std::map<std::string, std::string>{{"KV7482", "1.3.0"}, {"KV7486", ""}, {"KV7488", ""}}));
}

TEST_F(FirmwareManagerTest, AFailedQueryCountsAsUpToDateAndCachesNothing) {
    cloud.answer(versionPath, "KV7482", FakeCloud::Answer::text("busy", 503));
    auto manager = makeManager();

    EXPECT_TRUE(onWorker([&] { return manager->isLatest("KV7482", "0.0.1"); }));
    EXPECT_TRUE(onWorker([&] { return manager->isLatest("KV7482", "0.0.1"); }));

    // Two lookups made two requests. A failure leaves no entry, unlike an answer without a
    // version, so a passing outage doesn't hide an update for the rest of the manager's life.
    EXPECT_EQ(cloud.requests().size(), 2u);
    EXPECT_TRUE(manager->tempVersionDic().empty());
}

TEST_F(FirmwareManagerTest, IsLatestComparesPaddedTextsNumerically) {
    struct Row {
        const char* current;
        const char* newest;  // "" : the answer has no version
        bool latest;
    };
    // The shorter text is padded, so "1.2" equals "1.2.0". Parts compare as numbers: "1.10.0"
    // beats "1.9.9" because 10 > 9, where a plain text comparison would see '1' before '9', and
    // "1.02.3" equals "1.2.3". A trailing letter ranks above the bare number, so "1.2.3b" is newer
    // than "1.2.3". With no newest version to compare, any current text is the latest.
    const Row rows[] = {
        {"1.2", "1.2.0", true},      {"1.2.0", "1.2", true},       {"1.10.0", "1.9.9", true},
        {"1.2.3", "1.2.10", false},  {"1.2.3", "1.2.3", true},     {"0.9", "1.0.0", false},
        {"1.02.3", "1.2.3", true},   {"1.2.3b", "1.2.3", true},    {"1.2.3", "1.2.3b", false},
        {"anything", "", true},
    };
    auto manager = makeManager();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Answers are cached by model, so one name for all rows would have the first row's version
        // answer the rest.
        const std::string model = "MODEL" + std::to_string(i);
        cloud.answerVersion(model, versionResult(model, *rows[i].newest ? JSON{{"version", rows[i].newest}}
                                                                       : JSON::object()));
        EXPECT_EQ(onWorker([&] { return manager->isLatest(model, rows[i].current); }), rows[i].latest)
            << rows[i].current << " against " << rows[i].newest;
    }
}

TEST_F(FirmwareManagerTest, DisplayVersionKeepsTwoPartsOfANumberedVersion) {
    struct Row {
        const char* version;
        const char* shown;
    };
    // The third part decides. If it reads as an integer, a single sign allowed, the first two
    // parts are shown: "1.2.+5" gives "1.2". If it doesn't, the text comes back whole: "3b" has a
    // letter, "1.2." has nothing there, "+-5" has two signs and the row of twenty nines is too
    // large for a 64-bit integer.
    for (const Row& row : {Row{"1.2.3", "1.2"}, Row{"1.2.3.4", "1.2"}, Row{"1.2.+5", "1.2"}, Row{"1.2.-0", "1.2"},
                           Row{"1.2.3b", "1.2.3b"}, Row{"1.2.", "1.2."}, Row{"1.2.+-5", "1.2.+-5"},
                           Row{"1.2.99999999999999999999", "1.2.99999999999999999999"}}) {
        EXPECT_EQ(FirmwareManager::displayVersion(row.version), row.shown) << row.version;
    }
    EXPECT_TRUE(console.entries().empty());

    // With fewer than three parts there is nothing to show, and the complaint goes out as one
    // entry of five lines. Clearing the console in each pass lets the whole log be compared with
    // that entry.
    for (const char* tooShort : {"1.2", "12", ""}) {
        console.clear();
        EXPECT_EQ(FirmwareManager::displayVersion(tooShort), "");
        EXPECT_EQ(console.entries(),
                  std::vector<std::string>{"Version ERROR\nVersion ERROR\nVersion ERROR\nVersion ERROR\nVersion ERROR\n"});
    }
}

TEST_F(FirmwareManagerTest, OverlappingQueriesEachGetTheirOwnAnswer) {
    auto late = FakeCloud::Answer::json({{"code", 200}, {"result", versionResult("KV7482", {{"version", "4.8.2"}})}});
    // The delay makes the query sent first the one answered last, so an answer stored by order of
    // arrival would land in the wrong record.
    late.delay = 300ms;
    cloud.answer(versionPath, "KV7482", late);
    cloud.answerVersion("KV7486", versionResult("KV7486", {{"version", "4.8.6"}}));
    auto manager = makeManager();
    auto first = std::make_shared<FirmwareManager::VersionRecord>("");
    auto second = std::make_shared<FirmwareManager::VersionRecord>("");

    manager->fetchWebVersion("KV7482", first);
    // The second query starts after the first has reached the cloud; otherwise the order of the
    // two would be left to chance.
    ASSERT_TRUE(cloud.waitForRequests(1));
    manager->fetchWebVersion("KV7486", second);

    ASSERT_TRUE(second->wait(60s));
    EXPECT_EQ(second->value, "4.8.6");
    ASSERT_TRUE(first->wait(60s));
    EXPECT_EQ(first->value, "4.8.2");
}

// The session's queue is kept busy past the bound, so the answer is there in
// time but its completion runs only after the caller has given up.
TEST_F(FirmwareManagerTest, AWaitEndsAtItsBoundAndALateAnswerStillFillsTheCache) {
    cloud.answerVersion("KV7482", versionResult("KV7482", {{"version", "1.3.0"}}));
    auto manager = makeManager();
    // The sleep of 120 s is twice the 60 s request timeout that makeManager sets, so the
    // completion is still queued when the caller's wait ends.
    manager->urlSession().delegateQueue().async([] { Clock::shared().sleepFor(120s); });
    const auto start = Clock::shared().now();

    EXPECT_EQ(onWorker([&] { return manager->newestVersion("KV7482"); }), "");

    EXPECT_EQ(Clock::shared().now() - start, 60s);
    // The cache is inspected directly because another lookup could send a query of its own and
    // blur where the value came from.
    EXPECT_TRUE(MainLoop::runUntil([&] { return manager->tempVersionDic().contains("KV7482"); }, 5min));
    EXPECT_EQ(manager->tempVersionDic().at("KV7482"), "1.3.0");
}

// Holds the cloud's answers until it is opened, at the latest when it goes.
class Gate {
public:
    // A test that stops at a failed assertion never reaches its own call to open(). Opening here
    // releases a cloud thread that would otherwise wait in pass() for ever.
    ~Gate() { open(); }
    void open() {
        // A second set_value on a promise throws, and open() runs twice when a test opens the gate
        // itself and the destructor follows.
        std::call_once(opened_, [this] { promise_.set_value(); });
    }
    void pass() const { future_.wait(); }

private:
    std::promise<void> promise_;
    // Initialized from promise_, so it must stay declared after it. Once the promise is set, later
    // calls of pass() return at once.
    std::shared_future<void> future_ = promise_.get_future().share();
    std::once_flag opened_;
};

TEST_F(FirmwareManagerTest, TheMainThreadAnswersFromTheCacheAndAsksInTheBackground) {
    Gate gate;
    cloud.respond(versionPath, [&](const FakeCloud::Request&) {
        gate.pass();
        return FakeCloud::Answer::version(versionResult("KV7482", {{"version", "1.3.0"}}));
    });
    auto manager = makeManager();
    int posted = 0;
    // The handler refers to the local counter, so the observer has to be removed before the test
    // returns.
    NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                    [&](const Notification&) { ++posted; });
    const auto start = Clock::shared().now();

    // The cloud holds its answer: waiting for it here would never end.
    EXPECT_TRUE(manager->isLatest("KV7482", "1.2.9"));
    // Nothing is cached yet, so the version is empty and the check above counted the model as up
    // to date. Both calls find the cache empty, yet the count below expects one request: the
    // second joins the query already under way.
    EXPECT_EQ(manager->newestVersion("KV7482"), "");
    EXPECT_EQ(Clock::shared().now(), start);

    gate.open();
    ASSERT_TRUE(MainLoop::runUntil([&] { return posted > 0; }, 5min));
    // The notification comes after the cache is filled, so an observer that looks again sees the
    // new version: 1.2.9 is now behind 1.3.0.
    EXPECT_FALSE(manager->isLatest("KV7482", "1.2.9"));
    EXPECT_EQ(manager->newestVersion("KV7482"), "1.3.0");
    // Draining the loop first gives a surplus request or notification the chance to show up before
    // the counts are checked.
    MainLoop::runUntilIdle();
    EXPECT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(posted, 1);
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(FirmwareManagerTest, AFailedBackgroundQueryPostsNothingAndTheNextLookAsksAgain) {
    cloud.answer(versionPath, "KV7482", FakeCloud::Answer::text("busy", 503));
    auto manager = makeManager();
    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                    [&](const Notification&) { ++posted; });

    // Running the loop until idle ends the failed query before the next look. Without that, the
    // second look could join the pending query and the count would stay at one.
    for (std::size_t asked = 1; asked <= 2; ++asked) {
        EXPECT_TRUE(manager->isLatest("KV7482", "0.0.1"));
        MainLoop::runUntilIdle();
        EXPECT_EQ(cloud.requests().size(), asked);
    }
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(manager->tempVersionDic().empty());
    NotificationCenter::defaultCenter().removeObserver(this);
}

// A small compressed answer may decode to gigabytes; it is cut off at the limit.
TEST_F(FirmwareManagerTest, AnAnswerThatDecodesPastTheLimitIsAFailedQuery) {
    // The body is valid JSON followed by 8 MiB of spaces, which JSON allows after a value. The
    // answer would therefore parse to 1.3.0 if it were read whole, and the size limit alone can
    // make the query fail.
    auto bomb = FakeCloud::Answer::json({{"code", 200}, {"result", versionResult("KV7482", {{"version", "1.3.0"}})}});
    *bomb.body += std::string(8 << 20, ' ');
    // Compression comes after the padding: the run of spaces shrinks to a small body on the wire,
    // so a check on the received size would not catch it.
    bomb.body = gzipped(*bomb.body);
    bomb.contentEncoding = "gzip";
    cloud.answer(versionPath, "KV7482", bomb);
    auto manager = makeManager();
    auto record = std::make_shared<FirmwareManager::VersionRecord>("");

    manager->fetchWebVersion("KV7482", record);

    // The record is still signalled when the query fails, so a waiter isn't left to run into its
    // bound; its value stays empty.
    ASSERT_TRUE(record->wait(60s));
    EXPECT_EQ(record->value, "");
    EXPECT_TRUE(manager->tempVersionDic().empty());
}

TEST_F(FirmwareManagerTest, AServiceThatNeverAnswersCostsOnlyTheTimeOut) {
    FakeCloud::Answer never;
    never.never = true;
    cloud.answer(versionPath, never);
    auto manager = makeManager(200ms);
    // Real time is measured here, as the short timeout really has to elapse. The limit of 5 s
    // leaves a wide margin over 200 ms for a slow machine.
    const auto start = std::chrono::steady_clock::now();

    EXPECT_TRUE(onWorker([&] { return manager->isLatest("KV7482", "0.0.1"); }));

    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(manager->tempVersionDic().empty());
}

TEST_F(FirmwareManagerTest, ATransferPastItsBoundIsCancelledAndStoresNothing) {
    cloud.answerLink("KV7482", cloud.url("/objects/FWKV7482.bin"));
    cloud.serveFile("/objects/FWKV7482.bin", FakeCloud::Answer::text("image"));
    // The bound on the transfer, 30 s, is shorter than the request timeout of 60 s, and the queue
    // sleeps past both. An end at exactly 30 s therefore shows which of the two stopped the wait.
    auto manager = makeManager(60s, 30s);
    manager->urlSession().delegateQueue().async([] { Clock::shared().sleepFor(120s); });
    const auto start = Clock::shared().now();

    EXPECT_FALSE(manager->downloadFile("firmware", "StelvaneBody/BINFiles/FWKV7482.bin", "KV7482",
                                       manager->resourceURL() / "FWKV7482.bin"));

    EXPECT_EQ(Clock::shared().now() - start, 30s);
    EXPECT_TRUE(console.contains("[downloadFile(tag:path:model:saveTo:)] failed. (timed out)\n"));
    // The link's late answer starts no download.
    MainLoop::runFor(5min);
    // The five minutes outlast the queue's remaining 90 s of sleep, so the link's completion has
    // had its turn. The one request is the link's; the file was not asked for.
    EXPECT_EQ(cloud.requests().size(), 1u);
    EXPECT_FALSE(fs::exists(manager->resourceURL() / "FWKV7482.bin"));
}

TEST_F(FirmwareManagerTest, DownloadFirmwareNeedsAKnownModel) {
    auto manager = makeManager();
    // The file name is looked up by model before anything is sent, so an unknown model costs no
    // request.
    EXPECT_FALSE(manager->downloadFirmware("KV9999"));
    EXPECT_TRUE(cloud.requests().empty());
    EXPECT_TRUE(console.contains("[downloadFirmware(model:)] KV9999's firmware filename not found\n"));
}

TEST_F(FirmwareManagerTest, TheSecondImageOfKV7452DoesNotDecideTheResult) {
    // The order matters, as both passes share one resource folder: the failing pass comes first,
    // since the second image left by a successful one would still be there and break the check for
    // its absence.
    for (const bool secondServed : {false, true}) {
        console.clear();
        FakeCloud kvCloud(token);
        kvCloud.respond(linkPath, [&](const FakeCloud::Request& request) {
            // The prefix "StelvaneBody/BINFiles/" is 22 characters long, so what remains is the
            // bare file name.
            const std::string name = request.json()["path"].get<std::string>().substr(22);
            if (name == "QX51207B.bin" && !secondServed) return FakeCloud::Answer::text("no", 404);
            return kvCloud.link(kvCloud.url("/objects/" + name));
        });
        kvCloud.serveFile("/objects/FWKV7452.bin", FakeCloud::Answer::text("main image"));
        kvCloud.serveFile("/objects/QX51207B.bin", FakeCloud::Answer::text("second image"));
        FirmwareManager::Configuration configuration;
        configuration.settings.cloudServiceEndpoint = kvCloud.endpoint();
        configuration.settings.cloudServiceToken = token;
        auto manager = FirmwareManager::create(configuration);

        const auto fetched = manager->downloadFirmware("KV7452");
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->fileName, "FWKV7452.bin");
        // The second name is reported even when its download failed. A caller can't take it as
        // proof that the file exists; the folder and the log tell the two passes apart.
        EXPECT_EQ(fetched->extraFileName, "QX51207B.bin");

        std::vector<JSON> links;
        for (const auto& request : kvCloud.requests(linkPath)) links.push_back(request.json());
        // The main image is requested first, and both requests carry the same target, so the path
        // is what tells them apart.
        EXPECT_EQ(links, (std::vector<JSON>{
                             {{"action", "getObject"}, {"category", "QXR"}, {"tag", "firmware"},
                              {"path", "StelvaneBody/BINFiles/FWKV7452.bin"}, {"target", "KV7452"}},
                             {{"action", "getObject"}, {"category", "QXR"}, {"tag", "firmware"},
                              {"path", "StelvaneBody/BINFiles/QX51207B.bin"}, {"target", "KV7452"}},
                         }));
        EXPECT_EQ(fileIn(*manager, "FWKV7452.bin"), "main image");
        EXPECT_EQ(fs::exists(manager->resourceURL() / "QX51207B.bin"), secondServed);
        EXPECT_TRUE(console.contains(std::string("[downloadFirmware(model:)] QX51207B.bin download ") +
                                     (secondServed ? "success\n" : "failed\n")));
    }
}

TEST_F(FirmwareManagerTest, ADownloadReplacesTheOldFileOnlyWhenItArrivesWhole) {
    cloud.answerLink("KV7482", cloud.url("/objects/FWKV7482.bin"));
    auto manager = makeManager();
    auto cutOff = FakeCloud::Answer::text("image v2, but cut off");
    cutOff.cutOffAfter = 5;
    struct Row {
        FakeCloud::Answer answer;
        bool stored;
        std::string contents;
    };
    // The length is given because the text holds a zero byte: 8 characters, the zero and 0xff make
    // 10. Without it the string would end at the zero, and the test would no longer show that
    // binary contents survive.
    const std::string first("image v1\0\xff", 10);
    // The rows build on each other: the three failures in the middle must leave the file of the
    // first row untouched, and the last must replace it. An empty file counts as a failure too,
    // reported as dataNotFound.
    for (const Row& row : {Row{FakeCloud::Answer::text(first), true, first},
                           Row{FakeCloud::Answer::text("no such object", 404), false, first},
                           Row{cutOff, false, first},
                           Row{FakeCloud::Answer::text(""), false, first},
                           Row{FakeCloud::Answer::text("image v2"), true, "image v2"}}) {
        cloud.serveFile("/objects/FWKV7482.bin", row.answer);
        EXPECT_EQ(manager->downloadFirmware("KV7482").has_value(), row.stored);
        EXPECT_EQ(fileIn(*manager, "FWKV7482.bin"), row.contents);
        // One entry in the folder means that neither a failed nor a finished transfer left a
        // partial file beside the image.
        EXPECT_EQ(std::distance(fs::directory_iterator(manager->resourceURL()), fs::directory_iterator()), 1);
    }
    EXPECT_TRUE(console.contains("[downloadFile(tag:path:model:saveTo:)] failed. (invalidStatusCode(404))\n"));
    EXPECT_TRUE(console.contains("[downloadFile(tag:path:model:saveTo:)] failed. (dataNotFound)\n"));
    EXPECT_EQ(console.count("[downloadFirmware(model:)] download failed\n"), 3u);
    EXPECT_FALSE(console.contains(token));
}

// A program ended while an image arrives leaves its part in the resource
// folder, never in the system's temporary folder; the next run removes it.
TEST_F(FirmwareManagerTest, AnImageArrivesInTheResourceFolderWhereAnEarlierRunsPartsGo) {
    const fs::path folder = home_.path() / "data" / AppConfiguration::applicationIdentifier();
    fs::create_directories(folder);
    // This stands for the remains of an earlier run. It has to be in place before the manager is
    // made, as it is expected to be gone right after.
    FileManager::defaultManager().write(folder / "StelvaneDownload.k1lL3d", "half an image");
    TemporaryFolder temporary;
    // The system's temporary folder is pointed at an empty one, so a part that landed there would
    // be noticed.
    environment_.set("TMPDIR", temporary.path().string());
    auto manager = makeManager();
    EXPECT_TRUE(downloadPartsIn(folder).empty());

    // The file comes from a cloud of its own, held by pointer, so that it can be destroyed in
    // mid-transfer while the one that gave the link lives on.
    auto files = std::make_unique<FakeCloud>(token);
    auto held = FakeCloud::Answer::text("image v2");
    held.never = true;
    files->serveFile("/FWKV7482.bin", held);
    cloud.answer(linkPath, "KV7482", files->link(files->url("/FWKV7482.bin")));
    DispatchSemaphore done(0);
    // The download blocks its caller until it ends, so it runs on a worker while the test looks
    // into the folders.
    DispatchQueue::global().async([&] {
        manager->downloadFirmware("KV7482");
        done.signal();
    });
    ASSERT_TRUE(files->waitForRequests(1));
    EXPECT_EQ(downloadPartsIn(folder).size(), 1u);
    EXPECT_TRUE(downloadPartsIn(temporary.path()).empty());

    files.reset();  // lets the held answer go
    ASSERT_TRUE(done.wait(60s));
    // The interrupted download clears away its own part; it doesn't leave that to the next start.
    EXPECT_TRUE(downloadPartsIn(folder).empty());
}

TEST_F(FirmwareManagerTest, AnImageIsTakenOnlyOverHttpsOrThisMachineAndWithTheAnnouncedChecksum) {
    using Answer = FakeCloud::Answer;
    const std::string image = "image v2";
    // The expected value comes from the manager's own routine over a probe file. The stream is a
    // temporary, closed at the end of its statement, so the contents are on disk before the
    // checksum is read.
    std::string md5 = *FirmwareManager::calculateChecksum([&] {
        const auto file = home_.path() / "probe";
        std::ofstream(file, std::ios::binary) << image;
        return file;
    }());
    std::string lowerMD5 = md5;
    // The parameter is an unsigned char because std::tolower is undefined for negative values.
    std::ranges::transform(lowerMD5, lowerMD5.begin(), [](unsigned char c) { return std::tolower(c); });
    auto link = [&](const std::string& url, const std::string& checksum) {
        return Answer::json({{"code", 200}, {"result", {{"url", url}, {"checksum", checksum}}}});
    };
    const std::string here = cloud.url("/objects/FWKV7482.bin");
    struct Row {
        const char* name;
        Answer link;
        bool stored;
    };
    cloud.serveFile("/objects/FWKV7482.bin", Answer::text(image));
    auto manager = makeManager();
    // Letter case is ignored, but the form is not: a checksum that is empty, prefixed or 31 digits
    // long counts as missing and refuses the image. Thirty-two zeros have the right form, so that
    // row gets as far as the comparison and fails there.
    for (const Row& row : {Row{"http to another host", link("http://files.velmora.example/FWKV7482.bin", md5), false},
                           Row{"not its checksum", link(here, std::string(32, '0')), false},
                           Row{"checksum in capitals", link(here, md5), true},
                           Row{"checksum in small letters", link(here, lowerMD5), true},
                           Row{"checksum of another form", link(here, "sha256:abc"), false},
                           Row{"empty checksum", link(here, ""), false},
                           Row{"checksum one digit short", link(here, md5.substr(1)), false}}) {
        // The old image is written anew for every row, so a file kept after a refusal can be told
        // from one stored by the row before.
        std::ofstream(manager->resourceURL() / "FWKV7482.bin", std::ios::binary) << "image v1";
        cloud.answer(linkPath, "KV7482", row.link);
        EXPECT_EQ(manager->downloadFirmware("KV7482").has_value(), row.stored) << row.name;
        EXPECT_EQ(fileIn(*manager, "FWKV7482.bin"), row.stored ? image : "image v1") << row.name;
    }
    EXPECT_TRUE(console.contains("[downloadFile(tag:path:model:saveTo:)] failed. (checksumMismatch)\n"));
    EXPECT_TRUE(console.contains("is not an https address."));
    EXPECT_EQ(console.count("[downloadFile(tag:path:model:saveTo:)] failed. (checksumMissing)\n"), 3u);
    // An image refused for its link is not fetched at all.
    EXPECT_EQ(cloud.requests("/objects/FWKV7482.bin").size(), 3u);
}

TEST_F(FirmwareManagerTest, TheResourceFolderFallsBackFromApplicationSupportToCachesToTemporary) {
    const fs::path support = home_.path() / "data" / AppConfiguration::applicationIdentifier();
    EXPECT_EQ(makeManager()->resourceURL(), support);
    EXPECT_TRUE(fs::is_directory(support));

    environment_.unset("XDG_DATA_HOME");
    // HOME has to go as well, since the data folder's usual default lies beneath it.
    environment_.unset("HOME");
    // At this stage the cache folder itself is used, with no subfolder for the application, and it
    // is not created, unlike the one under the data folder.
    EXPECT_EQ(makeManager()->resourceURL(), home_.path() / "cache");
    EXPECT_FALSE(fs::exists(home_.path() / "cache"));

    environment_.unset("XDG_CACHE_HOME");
    EXPECT_EQ(makeManager()->resourceURL(), FileManager::defaultManager().temporaryDirectory());
}

TEST_F(FirmwareManagerTest, TheResourceFolderIsNamedAfterTheBundleAndKeptWhenItCannotBeMade) {
    // The main bundle is shared by the whole process. It is kept here and put back after the loop,
    // as the identifier read further down depends on it.
    const auto application = Bundle::main();
    TemporaryFolder other;
    other.write("Info.json", R"({"CFBundleIdentifier": "com.example.Other"})");
    TemporaryFolder nameless;
    // A bundle without an Info.json has no identifier, and the folder then takes a fixed name.
    for (auto [bundle, name] : {std::pair{other.path(), "com.example.Other"},
                                std::pair{nameless.path(), "com.Velmora.StelvaneBodyTrevAllo"}}) {
        Bundle::setMain(std::make_shared<const Bundle>(bundle));
        EXPECT_EQ(makeManager()->resourceURL(), home_.path() / "data" / name);
    }
    Bundle::setMain(application);

    // A regular file in the middle of the path makes creating the folder fail whatever the user's
    // rights, so the test also holds when run as root.
    home_.write("blocker", "a file where a folder should be");
    environment_.set("XDG_DATA_HOME", (home_.path() / "blocker" / "data").string());
    auto manager = makeManager();
    // The path is kept although the folder could not be made: the failure is logged once, and
    // there is no fallback to the cache folder as there is when the data folder is unknown.
    EXPECT_EQ(manager->resourceURL(), home_.path() / "blocker" / "data" / AppConfiguration::applicationIdentifier());
    EXPECT_EQ(console.count("無法創建目錄: "), 1u);
    // Downloads into it then fail on the file system's own error, as the file cannot be made.
    cloud.answerLink("KV7482", cloud.url("/objects/FWKV7482.bin"));
    cloud.serveFile("/objects/FWKV7482.bin", FakeCloud::Answer::text("image"));
    EXPECT_FALSE(manager->downloadFirmware("KV7482"));
    // The prefix alone is matched, up to where the library's own error text begins; the check
    // below looks for the cause and the folder in the rest.
    EXPECT_TRUE(console.contains("[downloadFile(tag:path:model:saveTo:)] failed. (networkError(-3000 filesystem error: "))
        << console.text();
    EXPECT_TRUE(console.contains("Not a directory [" + manager->resourceURL().string() + "]")) << console.text();
}

}  // namespace
