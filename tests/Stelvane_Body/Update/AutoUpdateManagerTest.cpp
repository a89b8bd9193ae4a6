/*
 * Checks how the update manager asks the cloud for an appcast, saves it as a local feed file and
 * has the updater check that file. The fixture joins a manager, an updater controller and a
 * recording user driver; cloudAnswering puts a local server behind them, and fetch sends the query
 * and serves the main queue while the answer is handled. Results are read from the feed file, the
 * captured logs, the server's requests and the recorded offers and events. The first
 * cloudAnswering call replaces manager, controller and driver, so a test must not hold on to any
 * of them from before it.
 */
#include "Stelvane_Body/Update/AutoUpdateManager.h"

#include "Platform/AppKit/NSAlert.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "tests/fixtures/FakeCloud.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Given to both the manager and the fake cloud, and searched for in the log to prove that it is
// not written there.
constexpr const char* token = "test-token-0123456";

// Notes when a check the person would see found something, and dismisses it.
class OfferRecorder : public SPUUserDriver {
public:
    // Times of the shared clock, so that a test can compare an offer with the moment the update
    // was found.
    std::vector<Clock::Time> offeredAt;

    void showUpdateFound(const SUAppcastItem&, std::function<void(SPUUserUpdateChoice)> reply) override {
        offeredAt.push_back(Clock::shared().now());
        reply(SPUUserUpdateChoice::dismiss);
    }
    // This and the other callbacks that carry a reply answer at once, so no check stays open
    // waiting for a person. A relaunch is refused, which keeps the test program running.
    void showUpdateNotFound(std::function<void()> acknowledgement) override { acknowledgement(); }
    void showDownloadProgress(std::uint64_t, std::uint64_t) override {}
    void showUpdaterError(const std::string&, std::function<void()> acknowledgement) override { acknowledgement(); }
    void showReadyToRelaunch(std::function<void(bool)> reply) override { reply(false); }
    void showArchiveKept(const fs::path&, std::function<void()> acknowledgement) override { acknowledgement(); }
    void dismissUpdateInstallation() override {}
};

// Has to be a QObject with a slot, because QDesktopServices calls its handler by the slot's name.
// Q_OBJECT in a .cpp file is also why the .moc file is included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

// A feed with one item: for "2.1.0" the title is "Version 2.1.0" and sparkle:version is 2.1.0.
// Tests compare the saved file with this text exactly, so it has to come out the same on every
// call.
std::string appcast(const std::string& version) {
    return R"(<rss xmlns:sparkle="urn:updates"><channel><item><title>Version )" + version +
           "</title><sparkle:version>" + version +
           R"(</sparkle:version><enclosure url="https://www.velmora.example/a.tar.gz"/></item></channel></rss>)";
}

class AutoUpdateManagerTest : public QtAppTest {
protected:
    AutoUpdateManagerTest() {
        // Has to be set before the manager is made, so that its data goes into the temporary
        // folder and not into the user's own.
        environment.set("XDG_DATA_HOME", (home.path() / "data").string());
        // No server is expected at this address, so a fetch fails in transport until
        // cloudAnswering connects the manager elsewhere. The transport failure test relies on
        // that.
        connect("http://127.0.0.1:1");
    }

    // A manager that asks `endpoint`, with an updater controller of its own.
    void connect(const std::string& endpoint) {
        AutoUpdateManager::Configuration configuration;
        configuration.settings.cloudServiceEndpoint = endpoint;
        configuration.settings.cloudServiceToken = token;
        // Collects the events in the fixture, in the order in which they are sent.
        configuration.sendEvent = [this](const std::string& name, const std::map<std::string, std::string>& parameters) {
            events.push_back({name, parameters});
        };
        manager = AutoUpdateManager::create(configuration);
        auto driver = std::make_unique<OfferRecorder>();
        // The raw pointer is taken before the driver moves into the controller. It stays good only
        // as long as that controller, and connect replaces the two together.
        offers = driver.get();
        // Version 2.0.0 is the line the tests work around: feeds of 1.0.0 and 1.5.0 hold nothing
        // newer, a feed of 2.1.0 does. The manager is made first because the controller takes a
        // pointer to it.
        controller = std::make_shared<SPUStandardUpdaterController>(
            true, manager.get(),
            SPUHostBundle{.name = "Stelvane Body",
                          .version = "2.0.0",
                          .publicEDKey = "",
                          .installationFolder = home.path() / "installed",
                          .dataFolder = home.path() / "updater"},
            std::move(driver));
        manager->setUpdaterController(controller);
    }

    // The fake cloud, answering the version query so; the manager asks it.
    FakeCloud& cloudAnswering(const FakeCloud::Answer& answer) {
        // Only the first call starts the server and reconnects. Later calls just change the
        // answer, so the manager keeps what it has learned, such as having already asked about an
        // update.
        if (!cloud) {
            cloud = std::make_unique<FakeCloud>(token);
            connect(cloud->endpoint());
        }
        cloud->answer(versionPath, answer);
        return *cloud;
    }

    // The feed travels as a string inside JSON, under result and then appcast. The status can be
    // set apart from the body, to show which of the two decides.
    static FakeCloud::Answer appcastAnswer(const std::string& version, int status = 200) {
        return FakeCloud::Answer::json({{"result", {{"appcast", appcast(version)}}}}, status);
    }

    // Built from the XDG_DATA_HOME set in the constructor, so it names the place where the manager
    // is expected to write.
    fs::path feedFile() const { return home.path() / "data" / AppConfiguration::applicationIdentifier() / "appcast.xml"; }

    // Fetches once, from the main queue or another, and serves the main queue
    // until the answer has been handled.
    void fetch(bool fromAnotherQueue = false) {
        if (fromAnotherQueue) {
            // The copied shared_ptr keeps the manager alive on the other queue, whatever happens
            // to the fixture's own pointer.
            DispatchQueue::global().async([manager = manager] { manager->fetchAppcast(); });
        } else {
            manager->fetchAppcast();
        }
        // The condition is never true, so the full second is served. An answer that gets rejected
        // leaves no sign to wait for, and this covers that case as well.
        MainLoop::runUntil([] { return false; }, 1s);
    }

    TemporaryFolder home;
    ScopedEnvironment environment;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;
    std::shared_ptr<AutoUpdateManager> manager;
    std::shared_ptr<SPUStandardUpdaterController> controller;
    OfferRecorder* offers = nullptr;
    // Made only by the tests that talk to it: a server that never served a
    // request may miss its stop and hang the test's end.
    std::unique_ptr<FakeCloud> cloud;
};

TEST_F(AutoUpdateManagerTest, LanguageIsThePreferredOneWithoutTheCurrentRegion) {
    struct Case {
        std::vector<std::string> languages;
        std::string locale;
        std::string lang;
    };
    // The current region is cut from the first language: zh-Hant-TW with region TW gives zh-Hant,
    // while en-GB keeps its region under en_US. A locale without a region cuts nothing, so fr-CA
    // stays whole. A repeated region goes entirely, en-US-US giving en. When no language is set or
    // nothing is left of it, as with -US, the result is en.
    const Case cases[] = {
        {{"en-US"}, "en_US", "en"},         {{"zh-Hant-TW"}, "zh_Hant_TW", "zh-Hant"}, {{"en-GB"}, "en_US", "en-GB"},
        {{}, "en_US", "en"},                {{"fr-CA", "en-US"}, "en", "fr-CA"},      {{"-US"}, "en_US", "en"},
        {{"en-US-US"}, "en_US", "en"},
    };
    // The languages and the locale are shared by the whole process, so both are put back after the
    // loop; otherwise later tests would run with the last case's values.
    const auto languages = Bundle::preferredLanguages();
    for (const auto& c : cases) {
        Bundle::setPreferredLanguages(c.languages);
        Locale::setCurrentIdentifier(c.locale);
        EXPECT_EQ(AutoUpdateManager::lang(), c.lang) << c.locale;
    }
    Bundle::setPreferredLanguages(languages);
    Locale::setCurrentIdentifier(std::nullopt);
}

TEST_F(AutoUpdateManagerTest, QueryCarriesTheBodyAndTheTokenOnlyInItsHeader) {
    FakeCloud& cloud = cloudAnswering(appcastAnswer("1.0.0"));
    const auto languages = Bundle::preferredLanguages();
    // The query is expected to carry de-DE whole, which holds only while the current region is not
    // DE.
    Bundle::setPreferredLanguages({"de-DE"});
    LogCapture system(LogChannel::System);
    fetch();
    // Put back before the first ASSERT, which could leave the test early.
    Bundle::setPreferredLanguages(languages);

    const auto requests = cloud.requests(versionPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].json(), (nlohmann::json{{"tag", "macos"}, {"category", "QXR"}, {"lang", "de-DE"}}));
    EXPECT_EQ(requests[0].headers.count("Authorization"), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), token);
    EXPECT_EQ(manager->urlSession().configuration().tlsMinimumSupportedProtocolVersion, TLSProtocolVersion::TLSv12);
    EXPECT_EQ(manager->apiUrlStr, cloud.url(versionPath));
    // The exact list fixes both the number and the order of the lines: the address first, then the
    // body as it was sent.
    EXPECT_EQ(system.entries(), (std::vector<std::string>{"QXR_TREVALLO " + cloud.url(versionPath),
                                                          "QXR_TREVALLO " + requests[0].body}));
    EXPECT_FALSE(system.contains(token));
}

TEST_F(AutoUpdateManagerTest, OnlyAnAnswerWithAnAppcastTextIsSavedAndChecked) {
    struct Case {
        const char* what;
        FakeCloud::Answer answer;
        bool withController;
        bool saved;
    };
    // The body alone decides: a 500 that carries an appcast string is still saved, while a number,
    // a result of another type, plain text or an empty body is not. Without a controller even a
    // good answer is dropped.
    const Case cases[] = {
        {"status 500 with an appcast", appcastAnswer("1.0.0", 500), true, true},
        {"appcast a number", FakeCloud::Answer::json({{"result", {{"appcast", 42}}}}), true, false},
        {"result not an object", FakeCloud::Answer::json({{"result", "appcast"}}), true, false},
        {"not JSON", FakeCloud::Answer::text("<rss/>"), true, false},
        {"no body", FakeCloud::Answer{}, true, false},
        {"no controller", appcastAnswer("1.0.0"), false, false},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        // A file left by the case before would pass for this one's. The error_code form keeps a
        // failed removal from throwing.
        fs::remove(feedFile(), ignored);
        cloudAnswering(c.answer);
        // Comes after cloudAnswering, whose first call makes a new manager and controller; set
        // earlier, the choice would be lost.
        manager->setUpdaterController(c.withController ? controller : nullptr);
        LogCapture system(LogChannel::System);
        LogCapture console(LogChannel::Console);
        fetch();
        EXPECT_EQ(fs::exists(feedFile()), c.saved) << c.what;
        EXPECT_EQ(system.entries().size(), 2u) << c.what;  // the request's two lines only
        // The updater logs this when the feed has nothing newer, as with 1.0.0 against the host's
        // 2.0.0. It therefore proves that the saved file was also read and checked.
        EXPECT_EQ(console.contains("已更新到最新版本"), c.saved) << c.what;
        if (c.saved) {
            EXPECT_EQ(FileManager::defaultManager().contents(feedFile()), appcast("1.0.0"));
        }
    }
}

TEST_F(AutoUpdateManagerTest, TransportFailureIsLoggedAndNothingSaved) {
    LogCapture system(LogChannel::System);
    // No cloudAnswering here, so the query goes to the constructor's dead address. The first two
    // lines are the request's; the third has to hold some text after its prefix.
    fetch();
    ASSERT_EQ(system.entries().size(), 3u);
    EXPECT_TRUE(system.entries()[2].starts_with("QXR_TREVALLO ")) << system.entries()[2];
    EXPECT_GT(system.entries()[2].size(), std::string("QXR_TREVALLO ").size());
    EXPECT_FALSE(fs::exists(feedFile()));
}

TEST_F(AutoUpdateManagerTest, EachFetchReplacesTheFeedAndClearsTheStoredAddress) {
    // The first pass fetches from the main queue and the second from another one. Both versions
    // are older than the host's 2.0.0, so no offer gets in the way.
    for (const auto& [version, fromAnotherQueue] : {std::pair{"1.0.0", false}, {"1.5.0", true}}) {
        cloudAnswering(appcastAnswer(version));
        const SPUUserDefaults& defaults = controller->updater().userDefaults();
        // A stored address could lead the updater away from the local file. It is planted anew on
        // each pass, because the fetch before has cleared it.
        defaults.setString(SPUUpdater::feedURLKey, "https://elsewhere.example/appcast.xml");
        fetch(fromAnotherQueue);
        EXPECT_EQ(defaults.string(SPUUpdater::feedURLKey), std::nullopt);
        EXPECT_EQ(manager->appFeedUrl(), feedFile());
        EXPECT_EQ(FileManager::defaultManager().contents(feedFile()), appcast(version));
    }
    EXPECT_EQ(manager->feedURLString(controller->updater()),
              QUrl::fromLocalFile(QString::fromStdString(feedFile().string())).toString().toStdString());
}

TEST_F(AutoUpdateManagerTest, UpdaterHostIsThisApplicationWithTheUpdateKeySetting) {
    environment.set("XDG_CONFIG_HOME", (home.path() / "config").string());
    // The machine running the test may have this variable set, which would hide the cases without
    // a key and with the key from the file.
    environment.unset("STELVANE_UPDATE_PUBLIC_KEY");
    EXPECT_EQ(manager->hostBundle().publicEDKey, "");
    home.write(fs::path("config") / AppConfiguration::applicationIdentifier() / "AppConfiguration.json",
               R"({"cloudServiceToken": "secret", "updatePublicKey": "a2V5IGZyb20gZmlsZQ=="})");
    EXPECT_EQ(manager->hostBundle().publicEDKey, "a2V5IGZyb20gZmlsZQ==");
    // The settings file still holds its own key, so this shows that the environment wins. The same
    // manager gives three different keys in turn, so the setting is read on each call.
    environment.set("STELVANE_UPDATE_PUBLIC_KEY", "a2V5IGZyb20gZW52");
    const SPUHostBundle host = manager->hostBundle();
    EXPECT_EQ(host.publicEDKey, "a2V5IGZyb20gZW52");
    EXPECT_EQ(host.dataFolder, feedFile().parent_path());
    EXPECT_EQ(host.installationFolder, fs::path());  // a test program lives among others, in no folder of its own
    EXPECT_TRUE(host.relaunch);
}

TEST_F(AutoUpdateManagerTest, FirstUpdateFoundBringsOneInteractiveCheckTenSecondsLater) {
    cloudAnswering(appcastAnswer("2.1.0"));
    LogCapture console(LogChannel::Console);
    manager->fetchAppcast();
    // Stops as soon as the background check logs its find, so that `found` is the moment from
    // which the ten seconds count.
    ASSERT_TRUE(MainLoop::runUntil([&] { return console.contains("找到更新版本:"); }, 5s));
    const Clock::Time found = Clock::shared().now();
    MainLoop::runFor(60s);
    // The time is compared exactly, and the 60 s served before it leave room for a second offer,
    // which must not come.
    EXPECT_EQ(offers->offeredAt, std::vector<Clock::Time>{found + 10s});
    EXPECT_EQ(console.count("更新十秒後"), 1u);
    EXPECT_EQ(console.count("找到更新版本:"), 2u);  // the background check's and the interactive one's
    EXPECT_FALSE(manager->isFirstTimeAskUpdate());

    // The same manager fetches again: the background check logs a third find, but no interactive
    // check follows, so the number of offers stays at one.
    fetch();
    MainLoop::runFor(60s);
    EXPECT_EQ(console.count("找到更新版本:"), 3u);
    EXPECT_EQ(offers->offeredAt.size(), 1u);
}

TEST_F(AutoUpdateManagerTest, SkippedVersionIsReportedWithTitleAndVersion) {
    LogCapture console(LogChannel::Console);
    // Called directly, without a fetch. The text is built from the title and versionString, giving
    // "Version 2.1.0(2.1.0)"; the display version 2.1 does not appear in it.
    manager->userDidSkipThisVersion(controller->updater(),
                                    {.title = "Version 2.1.0", .versionString = "2.1.0", .displayVersionString = "2.1"});
    EXPECT_TRUE(console.contains("使用者跳過此更新版本:Version 2.1.0(2.1.0)"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "Software_Update");
    EXPECT_EQ(events[0].second, (std::map<std::string, std::string>{{"action", "Skip: Version 2.1.0(2.1.0)"},
                                                                    {"label", "Skip Version"}}));
}

TEST_F(AutoUpdateManagerTest, FailedDownloadOffersTheSupportPageAndCancelOpensNothing) {
    UrlRecorder browser;
    // Sends https addresses to the recorder instead of the desktop's browser for as long as the
    // test runs.
    QDesktopServices::setUrlHandler("https", &browser, "open");
    struct Case {
        std::size_t button;
        std::vector<std::string> opened;
    };
    // Button 0 is OK, which opens the support page; button 1 is Cancel, which opens nothing.
    const Case cases[] = {{1, {}}, {0, {"https://www.velmora.example/Support/Software-184/#"}}};
    for (const auto& c : cases) {
        browser.opened.clear();
        events.clear();
        std::vector<std::string> texts;
        // Queued before the call below because that call shows the alert and waits in it. The
        // block then runs while the alert is up, reads its texts and ends it with a click.
        DispatchQueue::main().async([&] {
            NSAlert* alert = NSAlert::runningAlert();
            ASSERT_NE(alert, nullptr);
            texts = {alert->messageText(), alert->informativeText(), alert->buttons()[0]->text().toStdString(),
                     alert->buttons()[1]->text().toStdString()};
            alert->buttons()[c.button]->click();
        });
        LogCapture console(LogChannel::Console);
        manager->failedToDownloadUpdate(controller->updater(), {.versionString = "2.1.0"},
                                        {"The update is not signed, so it was not installed."});
        EXPECT_EQ(texts, (std::vector<std::string>{"Upgrade failed", "Get the latest software from Velmora website.",
                                                   "OK", "Cancel"}));
        EXPECT_EQ(browser.opened, c.opened);
        EXPECT_EQ(console.entries(), (std::vector<std::string>{"下載更新檔案失敗\n",
                                                               "The update is not signed, so it was not installed.\n"}));
        ASSERT_EQ(events.size(), 1u);
        // The event carries the error's own text as its action, and is sent whichever button was
        // pressed.
        EXPECT_EQ(events[0].second,
                  (std::map<std::string, std::string>{{"action", "The update is not signed, so it was not installed."},
                                                      {"label", "Download Fail"}}));
    }
    // The recorder is a local object, so Qt must not keep it as its handler beyond the test.
    QDesktopServices::unsetUrlHandler("https");
}

}  // namespace

#include "AutoUpdateManagerTest.moc"
