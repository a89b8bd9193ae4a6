/*
 * Drives an updater through complete checks against a feed file and a loopback server, then judges
 * it by what it reported and what it left on disk. The bench supplies the installation, the feed
 * and the archives; the driver answers in the person's place and the delegate records events. A
 * test arranges the feed, the host and the driver's choice first, because the updater is built
 * from them at its first use. A check then runs on the main loop until the updater accepts
 * another, and the recorded lines are compared with the expected ones in order.
 */
#include "Platform/Updater/SPUUpdater.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "RecordingUserDriver.h"
#include "UpdaterTestBench.h"
#include "tests/fixtures/DownloadParts.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Turns the callbacks into lines of text in the order they arrive. Tests compare the whole list,
// so an unexpected or repeated callback fails them as surely as a lost one.
class RecordingDelegate : public SPUUpdaterDelegate {
public:
    // When empty, the updater falls back to the address in its user defaults.
    std::optional<std::string> feed;
    std::vector<std::string> heard;

    std::optional<std::string> feedURLString(SPUUpdater&) override { return feed; }
    void updaterDidNotFindUpdate(SPUUpdater&) override { heard.push_back("no update"); }
    void didFindValidUpdate(SPUUpdater&, const SUAppcastItem& item) override {
        heard.push_back("valid " + item.versionString);
    }
    void userDidSkipThisVersion(SPUUpdater&, const SUAppcastItem& item) override {
        heard.push_back("skipped " + item.versionString);
    }
    void failedToDownloadUpdate(SPUUpdater&, const SUAppcastItem& item, const SUError& error) override {
        heard.push_back("download failed " + item.versionString + ": " + error.localizedDescription);
    }
};

class SPUUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { delegate.feed = bench.feedURL(); }

    // Built and started on the first call, so changes a test makes to bench.host before then are
    // in place at the start. Later calls return the same updater.
    SPUUpdater& updater() {
        if (!updater_) {
            updater_.emplace(bench.host, driver, &delegate);
            updater_->startUpdater();
        }
        return *updater_;
    }

    // Runs one check to its end.
    void check(bool userInitiated) {
        // Both records are emptied so that expectations after a check see that check alone, even
        // when a test runs several.
        delegate.heard.clear();
        driver.shown.clear();
        userInitiated ? updater().checkForUpdates() : updater().checkForUpdatesInBackground();
        // The updater refuses new checks while one is running, so being able to check again marks
        // the end. Five minutes is a bound, not a delay. A failed ASSERT here leaves check() but
        // not the test that called it.
        ASSERT_TRUE(MainLoop::runUntil([&] { return updater().canCheckForUpdates(); }, 5min));
    }

    // Replaces the whole feed with this one item; an earlier offer does not remain beside it.
    void offer(const std::string& version, const std::string& archiveURL, std::optional<std::string> signature) {
        bench.writeFeed({{version, archiveURL, std::move(signature)}});
    }

    // What the update left beside the installation.
    std::vector<std::string> leftovers() const {
        // Two places count: entries of the bench's root whose names begin with a dot, and anything
        // in the updates folder, which is reported as one line however much it holds.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(bench.root)) {
            if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename());
        }
        // The existence test comes first because is_empty throws for a path that is not there.
        if (fs::exists(bench.host.updatesFolder()) && !fs::is_empty(bench.host.updatesFolder())) {
            names.push_back("Updates/*");
        }
        return names;
    }

    // Must agree with the files the bench's constructor writes. Tests of refused updates compare
    // against it to show that nothing was changed, added or removed.
    const std::map<std::string, std::string> oldInstallation{{"old-only.txt", "gone after an update"},
                                                             {"version.txt", "2.0.0"}};
    // Members are destroyed in reverse order, so the updater goes before the delegate, the driver
    // and the bench it was given.
    UpdaterTestBench bench;
    RecordingUserDriver driver;
    RecordingDelegate delegate;
    std::optional<SPUUpdater> updater_;
};

TEST_F(SPUUpdaterTest, BackgroundCheckTellsTheDelegateOfTheNewestNewerVersionAndShowsNothing) {
    struct Case {
        std::vector<std::string> versions;
        std::string heard;
    };
    // The installed version is 2.0.0. In the fifth case 2.2 stands between 1.5 and 2.1, so taking
    // the first or the last item would fail. 2.0 equals 2.0.0, as a missing part counts as zero,
    // and a feed without items is no error.
    const Case cases[] = {
        {{"2.1.0"}, "valid 2.1.0"}, {{"2.0.0"}, "no update"},          {{"1.9.9"}, "no update"},
        {{}, "no update"},          {{"1.5", "2.2", "2.1"}, "valid 2.2"}, {{"2.0"}, "no update"},
    };
    for (const auto& c : cases) {
        std::vector<UpdaterTestBench::FeedItem> items;
        // No archive of this name is made. A background check that went on to download it would
        // add a failure line and break the exact comparison below.
        for (const auto& version : c.versions) items.push_back({version, bench.archiveURL("a.tar.gz"), "c2ln"});
        bench.writeFeed(items);
        check(false);
        EXPECT_EQ(delegate.heard, std::vector<std::string>{c.heard}) << c.heard;
        EXPECT_TRUE(driver.shown.empty());
    }
}

TEST_F(SPUUpdaterTest, FeedAddressComesFromTheDelegateElseFromTheUserDefaults) {
    offer("2.1.0", bench.archiveURL("a.tar.gz"), "c2ln");
    // The delegate is asked first, so it has to be silent for the stored address to be used.
    delegate.feed.reset();
    updater().userDefaults().setString(SPUUpdater::feedURLKey, bench.feedURL());
    check(false);
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"valid 2.1.0"});

    // Clearing hands back the address it removed, and the second call shows that nothing was left
    // to remove.
    EXPECT_EQ(updater().clearFeedURLFromUserDefaults(), bench.feedURL());
    EXPECT_EQ(updater().clearFeedURLFromUserDefaults(), std::nullopt);
    // With neither source set, the check still ends and leaves the updater ready; the one trace is
    // the console message.
    LogCapture console(LogChannel::Console);
    check(false);
    EXPECT_TRUE(delegate.heard.empty());
    EXPECT_TRUE(console.contains("The update feed's address is not known."));

    // The stored address leads nowhere, so finding 2.1.0 proves that the delegate's address wins
    // when both are present.
    updater().userDefaults().setString(SPUUpdater::feedURLKey, "file:///nowhere/appcast.xml");
    delegate.feed = bench.feedURL();
    check(false);
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"valid 2.1.0"});
}

TEST_F(SPUUpdaterTest, ChecksOnlyOnceStartedAndOneAtATime) {
    offer("2.1.0", bench.archiveURL("a.tar.gz"), "c2ln");
    // Constructed without startUpdater(), unlike the one updater() returns.
    SPUUpdater idle(bench.host, driver, &delegate);
    EXPECT_FALSE(idle.canCheckForUpdates());
    idle.checkForUpdatesInBackground();
    // Gives queued work its chance to run; without it, the silence checked next would prove
    // nothing.
    MainLoop::runUntilIdle();
    EXPECT_TRUE(delegate.heard.empty());

    EXPECT_TRUE(updater().canCheckForUpdates());
    updater().checkForUpdatesInBackground();
    EXPECT_FALSE(updater().canCheckForUpdates());
    // Falls in the middle of the background check and is ignored. Had it been accepted or queued,
    // the delegate would hear of 2.1.0 twice or the driver would show it.
    updater().checkForUpdates();
    MainLoop::runUntilIdle();
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"valid 2.1.0"});
    EXPECT_TRUE(driver.shown.empty());
    EXPECT_TRUE(updater().canCheckForUpdates());
}

TEST_F(SPUUpdaterTest, SkippedVersionIsNotOfferedAgainUnlessThePersonAsks) {
    offer("2.1.0", bench.archiveURL("a.tar.gz"), "c2ln");
    // Dismissing puts the update off without a record, so no skipped version is stored.
    driver.choice = SPUUserUpdateChoice::dismiss;
    check(true);
    EXPECT_EQ(driver.shown, std::vector<std::string>{"found 2.1.0"});
    EXPECT_EQ(updater().userDefaults().string(SPUUpdater::skippedVersionKey), std::nullopt);

    driver.choice = SPUUserUpdateChoice::skip;
    check(true);
    // The delegate hears of the valid update before it hears of the person's decision about it.
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"valid 2.1.0", "skipped 2.1.0"}));
    EXPECT_EQ(updater().userDefaults().string(SPUUpdater::skippedVersionKey), "2.1.0");

    // The feed still offers 2.1.0, but a background check treats the skipped version as no update.
    // The person's own check after it shows that version again.
    check(false);
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"no update"});
    check(true);
    EXPECT_EQ(driver.shown, std::vector<std::string>{"found 2.1.0"});

    // The skip covers 2.1.0 alone: with 2.1.0 still in the feed, the newer 2.2.0 is reported.
    bench.writeFeed({{"2.1.0", bench.archiveURL("a.tar.gz"), "c2ln"}, {"2.2.0", bench.archiveURL("b.tar.gz"), "c2ln"}});
    check(false);
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"valid 2.2.0"});
}

TEST_F(SPUUpdaterTest, PersonStartedCheckShowsWhatItFinds) {
    struct Case {
        std::optional<std::string> feed;  // absent: no feed file
        std::string shownPrefix;
    };
    // An old version, a feed cut off in the middle and an absent file. Only the start of each
    // message is compared, as the rest gives details of the cause.
    const Case cases[] = {
        {R"(<rss><channel><item><sparkle:version>1.9</sparkle:version><enclosure url="https://x/a"/></item></channel></rss>)",
         "not found"},
        {"<rss><channel>", "error The update feed is not an appcast: "},
        {std::nullopt, "error The update feed could not be read: "},
    };
    for (const auto& c : cases) {
        if (c.feed) {
            FileManager::defaultManager().write(bench.root / "appcast.xml", *c.feed);
        } else {
            // The previous case left its feed on disk, so the absent file has to be brought about.
            FileManager::defaultManager().removeItem(bench.root / "appcast.xml");
        }
        check(true);
        // Exactly one message is expected, and the ASSERT also guards the index on the next line.
        ASSERT_EQ(driver.shown.size(), 1u) << c.shownPrefix;
        EXPECT_TRUE(driver.shown[0].starts_with(c.shownPrefix)) << driver.shown[0];
    }
}

TEST_F(SPUUpdaterTest, SignedUpdateReplacesTheInstallationAndOffersARestart) {
    // The archive has no old-only.txt, which the old installation does have. Its absence
    // afterwards shows that the folder was replaced and not merged.
    const auto archive =
        bench.makeArchive("StelvaneBody-2.1.0.tar.gz", {{"version.txt", "2.1.0"}, {"new.txt", "new in 2.1.0"}});
    // Set on the old folder so that the test can see the new one take over its permissions.
    fs::permissions(bench.host.installationFolder, fs::perms(0750));
    int relaunches = 0;
    bench.host.relaunch = [&] { ++relaunches; };
    offer("2.1.0", bench.archiveURL("StelvaneBody-2.1.0.tar.gz"), bench.key.sign(archive));
    driver.choice = SPUUserUpdateChoice::install;
    driver.relaunch = true;
    check(true);

    const auto length = std::to_string(fs::file_size(archive));
    const std::vector<std::string>& shown = driver.shown;
    // Two lines are taken from each end below. With three lines, the loop between them would start
    // past its stop and run off the vector.
    ASSERT_GE(shown.size(), 4u);
    // The first progress line comes before the length is known, hence 0/0.
    EXPECT_EQ(std::vector(shown.begin(), shown.begin() + 2), (std::vector<std::string>{"found 2.1.0", "progress 0/0"}));
    EXPECT_EQ(std::vector(shown.end() - 2, shown.end()),
              (std::vector<std::string>{"progress " + length + "/" + length, "relaunch?"}));
    // Between them, the transfer's counts against the announced length: as many as it has pieces.
    for (auto line = shown.begin() + 2; line != shown.end() - 2; ++line)
        EXPECT_TRUE(line->starts_with("progress ") && line->ends_with("/" + length)) << *line;
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"valid 2.1.0"});
    EXPECT_EQ(bench.installedFiles(),
              (std::map<std::string, std::string>{{"new.txt", "new in 2.1.0"}, {"version.txt", "2.1.0"}}));
    EXPECT_EQ(fs::status(bench.host.installationFolder).permissions(), fs::perms(0750));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(relaunches, 1);
}

TEST_F(SPUUpdaterTest, BadlySignedUpdateIsRefusedAndReportedAsAFailedDownload) {
    const auto archive = bench.makeArchive("StelvaneBody-2.1.0.tar.gz", {{"version.txt", "2.1.0"}});
    const std::string signature = bench.key.sign(archive);
    const std::string mismatch = "The update's signature does not match the application's key, so it was not installed.";
    struct Case {
        std::optional<std::string> signature;
        std::string archiveContents;  // empty: as made
        std::string message;
    };
    // The order matters: the last case overwrites the archive on disk, which the first two need
    // intact. The signatures are made while this table is built, so they cover the original bytes.
    // The first comes from a second, unrelated key.
    const Case cases[] = {
        {TestSigningKey().sign(archive), "", mismatch},
        {std::nullopt, "", "The update is not signed, so it was not installed."},
        {signature, "changed on the way", mismatch},
    };
    driver.choice = SPUUserUpdateChoice::install;
    for (const auto& c : cases) {
        if (!c.archiveContents.empty()) FileManager::defaultManager().write(archive, c.archiveContents);
        offer("2.1.0", bench.archiveURL("StelvaneBody-2.1.0.tar.gz"), c.signature);
        check(true);
        EXPECT_EQ(driver.shown.back(), "error " + c.message);
        EXPECT_EQ(delegate.heard.back(), "download failed 2.1.0: " + c.message);
        EXPECT_EQ(bench.installedFiles(), oldInstallation);
        EXPECT_TRUE(leftovers().empty());
    }
}

TEST_F(SPUUpdaterTest, UpdateWithoutAnApplicationKeyIsRefused) {
    const auto archive = bench.makeArchive("u.tar.gz", {{"version.txt", "2.1.0"}});
    // The signature itself is right, so the refusal can come from the missing key alone. It is
    // emptied before the updater is first used.
    bench.host.publicEDKey = "";
    offer("2.1.0", bench.archiveURL("u.tar.gz"), bench.key.sign(archive));
    driver.choice = SPUUserUpdateChoice::install;
    check(true);
    EXPECT_EQ(delegate.heard.back(),
              "download failed 2.1.0: The application has no valid key to check updates with, so the update was not "
              "installed.");
    EXPECT_EQ(bench.installedFiles(), oldInstallation);
}

// A program ended while an update arrives leaves its part in the data
// folder, never in the system's temporary folder; the next start removes it.
TEST_F(SPUUpdaterTest, AnUpdateArrivesInTheDataFolderWhereAnEarlierRunsPartsGoAtTheStart) {
    // The bench names the data folder without creating it, and the planted part needs it to exist.
    FileManager::defaultManager().createDirectory(bench.host.dataFolder);
    FileManager::defaultManager().write(bench.host.dataFolder / "StelvaneDownload.k1lL3d", "half an update");
    TemporaryFolder temporary;
    ScopedEnvironment environment;
    // Points the system's temporary folder at an empty one, where a part put in the wrong place
    // would be noticed.
    environment.set("TMPDIR", temporary.path().string());
    // Starting is enough to clear the old part; no check has run yet.
    updater();
    EXPECT_TRUE(downloadPartsIn(bench.host.dataFolder).empty());

    auto body = std::make_shared<HalvedBody>(std::string(1'000'000, 'x'));
    bench.serveHeld(body);
    offer("2.1.0", bench.heldURL(), "c2ln");
    driver.choice = SPUUserUpdateChoice::install;
    // check() would not do here: it waits for the end, which cannot come while the second half is
    // held back.
    updater().checkForUpdates();
    const std::string halfway = "progress " + std::to_string(body->half()) + "/" + std::to_string(body->size());
    // Seeing the halfway line proves that the transfer is under way and unfinished when the
    // folders are inspected.
    ASSERT_TRUE(MainLoop::runUntil([&] { return std::ranges::count(driver.shown, halfway) > 0; }, 5min));
    EXPECT_EQ(downloadPartsIn(bench.host.dataFolder).size(), 1u);
    EXPECT_TRUE(downloadPartsIn(temporary.path()).empty());

    // Lets the rest arrive, so that the check can end and the part's removal can be seen.
    body->release();
    ASSERT_TRUE(MainLoop::runUntil([&] { return updater().canCheckForUpdates(); }, 5min));
    EXPECT_TRUE(downloadPartsIn(bench.host.dataFolder).empty());
}

TEST_F(SPUUpdaterTest, FailedDownloadIsReportedToThePersonAndTheDelegate) {
    struct Case {
        std::string address;
        std::string message;
    };
    FileManager::defaultManager().write(bench.root / "served" / "empty.tar.gz", "");
    // The last address names a file that exists on Linux, so its refusal is due to the kind of
    // address and not to a failed read. None of the three gets as far as the signature.
    const Case cases[] = {
        {bench.archiveURL("missing.tar.gz"), "The update could not be downloaded: the server answered 404."},
        {bench.archiveURL("empty.tar.gz"), "The update could not be downloaded: the server sent an empty file."},
        {"file:///etc/passwd", "The update's address is not a web address: file:///etc/passwd"},
    };
    driver.choice = SPUUserUpdateChoice::install;
    for (const auto& c : cases) {
        offer("2.1.0", c.address, "c2ln");
        check(true);
        EXPECT_EQ(driver.shown.back(), "error " + c.message);
        EXPECT_EQ(delegate.heard.back(), "download failed 2.1.0: " + c.message);
        EXPECT_EQ(bench.installedFiles(), oldInstallation);
    }
}

TEST_F(SPUUpdaterTest, SignedArchiveThatDoesNotUnpackLeavesTheInstallationAlone) {
    const fs::path broken = bench.root / "served" / "broken.tar.gz";
    FileManager::defaultManager().write(broken, "not a tar archive");
    // Signed with the right key over these very bytes, so verification passes and unpacking is the
    // step that fails.
    offer("2.1.0", bench.archiveURL("broken.tar.gz"), bench.key.sign(broken));
    driver.choice = SPUUserUpdateChoice::install;
    check(true);
    EXPECT_EQ(driver.shown.back(), "error The update archive could not be unpacked.");
    EXPECT_EQ(bench.installedFiles(), oldInstallation);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SPUUpdaterTest, ProgramOutsideAFolderOfItsOwnRefusesToInstallAndDownloadsNothing) {
    const auto archive = bench.makeArchive("StelvaneBody-2.1.0.tar.gz", {{"version.txt", "2.1.0"}});
    // Kept because installedFiles() reads the folder from the host, which is restored below before
    // the files are compared.
    const fs::path installed = bench.host.installationFolder;
    bench.host.installationFolder.clear();
    offer("2.1.0", bench.archiveURL("StelvaneBody-2.1.0.tar.gz"), bench.key.sign(archive));
    driver.choice = SPUUserUpdateChoice::install;
    check(true);
    const std::string refusal =
        "Stelvane Body is not running from a folder of its own, so it cannot replace itself with the update.";
    EXPECT_EQ(driver.shown.back(), "error " + refusal);
    EXPECT_EQ(delegate.heard.back(), "download failed 2.1.0: " + refusal);
    bench.host.installationFolder = installed;
    EXPECT_EQ(bench.installedFiles(), oldInstallation);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SPUUpdaterTest, UnwritableInstallationKeepsTheVerifiedArchiveInTheDataFolder) {
    const auto archive = bench.makeArchive("StelvaneBody-2.1.0.tar.gz", {{"version.txt", "2.1.0"}});
    bench.host.installationFolder = "/proc/self/Stelvane Body";  // nothing can be made beside it, not even by root
    offer("2.1.0", bench.archiveURL("StelvaneBody-2.1.0.tar.gz"), bench.key.sign(archive));
    driver.choice = SPUUserUpdateChoice::install;
    check(true);
    // The kept file goes by the archive's name in its address, and its bytes must equal those
    // served.
    const fs::path kept = bench.host.updatesFolder() / "StelvaneBody-2.1.0.tar.gz";
    EXPECT_EQ(driver.shown.back(), "kept " + kept.string());
    EXPECT_EQ(FileManager::defaultManager().contents(kept), FileManager::defaultManager().contents(archive));
}

}  // namespace
