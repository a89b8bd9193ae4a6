/*
 * Checks how release notes are turned into display text, read from the local ReleaseNote.json, and
 * refreshed from a fake cloud. A refresh asks for the announced checksum and compares it with the
 * MD5 of the local copy; when they differ it requests a link, downloads the document and replaces
 * the copy if the download passes its checks. The fixtures build on each other: one writes local
 * copies, the next adds the cloud's link and document, leaving the version answer to each test.
 * Tests tell a skipped download from a repeated one by counting link requests.
 */
#include "tests/Stelvane_Body/Update/FirmwareManagerFixture.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Stelvane_Body/Update/ReleaseNote.h"
#include "tests/fixtures/NotASmallFile.h"

using namespace std::chrono_literals;
using JSON = nlohmann::json;
namespace fs = std::filesystem;

namespace {

TEST(ReleaseNote, TakesTheNotesInTheUsersLanguageElseInAmericanEnglish) {
    const JSON both = {{"en-US", {"US line"}}, {"en-GB", {"GB line"}}};
    const JSON american = {{"en-US", {"US line"}}};
    const JSON german = {{"de-DE", {"DE line"}}};
    struct Row {
        const char* locale;
        JSON note;
        std::optional<std::string> notes;  // none: no row
    };
    // The locale's underscore matches the document's hyphen, so en_GB picks en-GB. fr_FR has no
    // notes of its own and falls back to en-US, while en_US with German notes alone has nothing to
    // fall back to and gives no row.
    for (const Row& row : {Row{"en_GB", both, "1. GB line"}, Row{"fr_FR", american, "1. US line"},
                           Row{"en_US", german, std::nullopt}, Row{"de_DE", german, "1. DE line"}}) {
        const JSON entry = {{"version", "1.2.0"}, {"date", "2024/03/15"}, {"note", row.note}};
        const auto note = ReleaseNote::fromEntry(entry, row.locale, "Version");
        EXPECT_EQ(note ? std::optional(note->notes) : std::nullopt, row.notes) << row.locale;
    }
}

TEST(ReleaseNote, NumbersTheLinesInTheDocumentsOrder) {
    const JSON entry = {{"version", "1.2.0"}, {"date", "2024/03/15"}, {"note", {{"en-US", {"c", "a", "b"}}, {"fr", JSON::array()}}}};
    const auto note = ReleaseNote::fromEntry(entry, "en_US", "Version");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->version, "Version 1.2.0");
    EXPECT_EQ(note->date, "2024/03/15");
    EXPECT_EQ(note->notes, "1. c\n2. a\n3. b");
    // A language that is present with an empty list is still a match: the text is empty and en-US
    // is not used instead.
    EXPECT_EQ(ReleaseNote::fromEntry(entry, "fr", "Version")->notes, "");
}

TEST(ReleaseNote, SkipsAnEntryThatIsNotComplete) {
    const JSON lines = {{"en-US", {"line"}}};
    // In order: a version that is a number, no date, no note, a note not keyed by language, a
    // language holding a string instead of a list, a line that is not a string, and an entry that
    // is not an object. The sixth is refused although its en-US lines are fine, because the French
    // list is checked as well.
    for (const JSON& entry : {JSON{{"version", 120}, {"date", "d"}, {"note", lines}},
                              JSON{{"version", "1.2.0"}, {"note", lines}},
                              JSON{{"version", "1.2.0"}, {"date", "d"}},
                              JSON{{"version", "1.2.0"}, {"date", "d"}, {"note", {"line"}}},
                              JSON{{"version", "1.2.0"}, {"date", "d"}, {"note", {{"en-US", "line"}}}},
                              JSON{{"version", "1.2.0"}, {"date", "d"}, {"note", {{"en-US", {"line"}}, {"fr", {1}}}}},
                              JSON::array()}) {
        EXPECT_FALSE(ReleaseNote::fromEntry(entry, "en_US", "Version")) << entry.dump();
    }
}

class ReleaseNotesTest : public FirmwareManagerFixture {
protected:
    void writeCopy(const FirmwareManager& manager, std::string_view contents) {
        FileManager::defaultManager().write(manager.resourceURL() / "ReleaseNote.json", contents);
    }
};

TEST_F(ReleaseNotesTest, AModelsEntriesComeFromTheLocalCopy) {
    auto manager = makeManager();
    const JSON entry = {{"version", "1.2.0"}, {"date", "d"}, {"note", {{"en-US", {"line"}}}}};
    writeCopy(*manager, JSON{{"StelvaneBody", {{"KV7482", {entry, {{"version", 3}}}}, {"KV7486", JSON::array()},
                                               {"KV7488", {entry, "not an entry"}}, {"KV7489", "not a list"}}},
                             {"Other", 1}}
                            .dump());
    // Entries need only be objects at this stage. The one holding just a numeric version comes
    // through here, and it is ReleaseNote::fromEntry that turns such entries down.
    EXPECT_EQ(manager->releaseNotes("KV7482"), (std::vector<JSON>{entry, {{"version", 3}}}));
    // An empty list is an answer: the status row still offers its button.
    EXPECT_EQ(manager->releaseNotes("KV7486"), std::vector<JSON>{});
    // One entry that is not an object spoils the whole list for KV7488. KV7489 has no list and
    // KV7434 is not in the document.
    for (const char* model : {"KV7488", "KV7489", "KV7434"}) EXPECT_FALSE(manager->releaseNotes(model)) << model;

    for (const char* document : {R"({"StelvaneBody": []})", "[1, 2]"}) {
        // The same manager gives a new answer after the file is rewritten, so the copy is read
        // again for each question.
        writeCopy(*manager, document);
        EXPECT_FALSE(manager->releaseNotes("KV7482")) << document;
    }
    // JSON that parses but has the wrong shape is passed over silently; the console message is
    // kept for a copy that cannot be read or parsed.
    EXPECT_TRUE(console.entries().empty());
}

TEST_F(ReleaseNotesTest, AMissingOrBrokenCopyGivesNoNotesAndSaysWhy) {
    auto manager = makeManager();
    EXPECT_FALSE(manager->readReleaseNotes());
    writeCopy(*manager, R"({"StelvaneBody": )");
    EXPECT_FALSE(manager->releaseNotes("KV7482"));
    // One message comes from the absent file and one from the truncated JSON.
    EXPECT_EQ(console.count("[readReleaseNotes()] exception: "), 2u);
}

TEST_F(ReleaseNotesTest, TheChecksumIsTheMD5InUpperCaseHexadecimal) {
    TemporaryFolder folder;
    folder.write("empty", "");
    folder.write("abc", "abc");
    EXPECT_EQ(FirmwareManager::calculateChecksum(folder.path() / "empty"), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(FirmwareManager::calculateChecksum(folder.path() / "abc"), "900150983CD24FB0D6963F7D28E17F72");
    // A file that cannot be read gives no checksum and one console message instead of an exception
    // reaching the caller.
    EXPECT_FALSE(FirmwareManager::calculateChecksum(folder.path() / "missing"));
    EXPECT_EQ(console.count("[calculateChecksum(fileURL:)] exception: "), 1u);
}

class ReleaseNotesRefresh : public ReleaseNotesTest {
protected:
    static constexpr const char* document = R"({"StelvaneBody": {"KV7482": []}})";
    // The tests need this to be the MD5 of the document above, in upper case. Changing a single
    // byte of the document means changing this too.
    static constexpr const char* documentMD5 = "2E1F24795A56B43038862383160CFEF3";

    void SetUp() override {
        cloud.answerLink("releasenote", cloud.url("/objects/ReleaseNote.json"));
        cloud.serveFile("/objects/ReleaseNote.json", FakeCloud::Answer::text(document));
    }
    void answerChecksum(std::optional<std::string> checksum) {
        JSON members = JSON::object();
        // Without a value the member is left out altogether, which differs from announcing an
        // empty checksum.
        if (checksum) members["checksum"] = *checksum;
        cloud.answerVersion("releasenote", versionResult("releasenote", members));
    }
    std::size_t linkRequests() const { return cloud.requests(linkPath).size(); }
    static std::string calculateOf(std::string_view bytes) {
        TemporaryFolder folder;
        folder.write("bytes", bytes);
        return *FirmwareManager::calculateChecksum(folder.path() / "bytes");
    }
};

TEST_F(ReleaseNotesRefresh, FetchesTheDocumentWhenTheChecksumDiffers) {
    answerChecksum(documentMD5);
    auto manager = makeManager();

    ASSERT_TRUE(manager->downloadReleaseNotes());
    EXPECT_EQ(fileIn(*manager, "ReleaseNote.json"), document);
    // This one has to be an ASSERT, since the first link request is indexed below.
    ASSERT_EQ(linkRequests(), 1u);
    EXPECT_EQ(cloud.requests(versionPath)[0].json()["target"], "releasenote");
    EXPECT_EQ(cloud.requests(linkPath)[0].json(), JSON({{"action", "getObject"},
                                                         {"category", "QXR"},
                                                         {"tag", "firmware"},
                                                         {"path", "StelvaneBody/releasenote"},
                                                         {"target", "releasenote"}}));

    // Now the copy is current.
    EXPECT_TRUE(manager->downloadReleaseNotes());
    // The count is still one: the copy's digest now equals the announced checksum, so the second
    // refresh ends before asking for a link.
    EXPECT_EQ(linkRequests(), 1u);
    EXPECT_TRUE(console.contains("[downloadReleaseNotes()] local file is the latest version\n"));
}

// The version answer's checksum is what the document is held to.
TEST_F(ReleaseNotesRefresh, TheDocumentNeedsNoChecksumInItsLink) {
    answerChecksum(documentMD5);
    cloud.answer(linkPath, "releasenote",
                 FakeCloud::Answer::json(
                     {{"code", 200}, {"result", {{"url", cloud.url("/objects/ReleaseNote.json")}, {"checksum", ""}}}}));
    auto manager = makeManager();

    EXPECT_TRUE(manager->downloadReleaseNotes());
    EXPECT_EQ(fileIn(*manager, "ReleaseNote.json"), document);
}

TEST_F(ReleaseNotesRefresh, TheChecksumIsComparedExactly) {
    std::string lowerCase = documentMD5;
    std::ranges::transform(lowerCase, lowerCase.begin(), ::tolower);
    answerChecksum(lowerCase);
    auto manager = makeManager();
    writeCopy(*manager, document);

    EXPECT_TRUE(manager->downloadReleaseNotes());
    EXPECT_TRUE(manager->downloadReleaseNotes());
    // The right document is already in place, but its upper-case digest differs from the
    // lower-case announcement, so both refreshes download it again. They still succeed because the
    // check on the downloaded bytes accepts either case.
    EXPECT_EQ(linkRequests(), 2u);
}

TEST_F(ReleaseNotesRefresh, NoCopyAndNoChecksumCountsAsCurrent) {
    answerChecksum(std::nullopt);
    auto manager = makeManager();

    // With no digest on either side there is no difference to act on, so the refresh reports
    // success without a link request. True therefore does not promise that a copy exists.
    EXPECT_TRUE(manager->downloadReleaseNotes());
    EXPECT_EQ(linkRequests(), 0u);
    EXPECT_FALSE(fs::exists(manager->resourceURL() / "ReleaseNote.json"));
}

TEST_F(ReleaseNotesRefresh, AFailedRefreshKeepsTheOldCopy) {
    cloud.answer(versionPath, "releasenote", FakeCloud::Answer::text("down", 502));
    auto manager = makeManager();
    writeCopy(*manager, R"({"StelvaneBody": {"KV7486": []}})");

    EXPECT_FALSE(manager->downloadReleaseNotes());
    EXPECT_TRUE(console.contains("[downloadReleaseNotes()] releasenote's firmware checksum not found\n"));

    // The second failure comes a step later: the checksum is now announced, but the object itself
    // answers 404.
    answerChecksum(documentMD5);
    cloud.serveFile("/objects/ReleaseNote.json", FakeCloud::Answer::text("gone", 404));
    EXPECT_FALSE(manager->downloadReleaseNotes());
    EXPECT_TRUE(console.contains("[downloadReleaseNotes()] download failed\n"));
    // KV7486 appears in the old copy and not in the served document, so getting its empty list
    // shows that the old copy is still being read.
    EXPECT_EQ(manager->releaseNotes("KV7486"), std::vector<JSON>{});
}

TEST_F(ReleaseNotesRefresh, OnlyTheAnnouncedDocumentThatParsesReplacesTheCopy) {
    const std::string old = R"({"StelvaneBody": {"KV7486": []}})";
    const std::string page = "<html><body>Service unavailable</body></html>";
    const std::string garbage = "\x89PNG\r\n not notes";
    std::string lowerCase = documentMD5;
    std::ranges::transform(lowerCase, lowerCase.begin(), ::tolower);
    struct Row {
        const char* name;
        std::string served;
        std::optional<std::string> checksum;
        const char* why;  // none: replaced
    };
    const Row rows[] = {
        {"an error page with status 200", page, documentMD5, "its checksum is not the announced one"},
        {"garbage as announced", garbage, calculateOf(garbage), "it is not a JSON object"},
        {"a document without a checksum", document, std::nullopt, "no checksum was announced"},
        {"an empty body", "", documentMD5, "[downloadReleaseNotes()] download failed"},
        {"the document, its checksum in lower case", document, lowerCase, nullptr},
    };
    for (const Row& row : rows) {
        console.clear();
        answerChecksum(row.checksum);
        cloud.serveFile("/objects/ReleaseNote.json", FakeCloud::Answer::text(row.served));
        auto manager = makeManager();
        // The old copy is written again for each row, so a row that replaces it cannot affect the
        // next.
        writeCopy(*manager, old);

        EXPECT_EQ(manager->downloadReleaseNotes(), !row.why) << row.name;

        EXPECT_EQ(fileIn(*manager, "ReleaseNote.json"), row.why ? old : std::string(document)) << row.name;
        // ReleaseNote.json must be the sole entry in the folder, so neither a refused nor an
        // accepted download may leave a temporary file behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(manager->resourceURL()), fs::directory_iterator()), 1)
            << row.name;
        if (row.why) {
            EXPECT_TRUE(console.contains(row.why)) << row.name << ": " << console.text();
        }
    }
}

// What stands in the copy's place is neither digested nor read: the refresh
// ends, and the fetched document takes the place where it can.
TEST_F(ReleaseNotesRefresh, AnythingButASmallFileInTheCopysPlaceIsReplaced) {
    answerChecksum(documentMD5);
    for (const NotASmallFile& kind : NotASmallFile::kinds(FirmwareManager::largestReleaseNotes)) {
        auto manager = makeManager();
        const fs::path copy = manager->resourceURL() / "ReleaseNote.json";
        // An earlier round can leave a file or a folder here, and remove_all clears both, even a
        // folder with contents.
        fs::remove_all(copy);
        kind.plant(copy);
        // symlink_status looks at the link itself, so a link to a folder counts as a link and is
        // expected to be replaced. A real folder is the one kind that stays, and the refresh then
        // reports failure.
        const bool aFolder = fs::is_directory(fs::symlink_status(copy));

        EXPECT_EQ(manager->downloadReleaseNotes(), !aFolder) << kind.name;

        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(copy)), !aFolder) << kind.name;
        if (!aFolder) {
            EXPECT_EQ(fileIn(*manager, "ReleaseNote.json"), document) << kind.name;
        }
    }
}

TEST_F(ReleaseNotesRefresh, ARefreshWhileOneRunsReturnsAtOnce) {
    auto slow = FakeCloud::Answer::version(versionResult("releasenote", {{"checksum", documentMD5}}));
    // The delay keeps the first refresh waiting for its version answer long enough for the second
    // call to arrive meanwhile.
    slow.delay = 300ms;
    cloud.answer(versionPath, "releasenote", slow);
    auto manager = makeManager();
    DispatchSemaphore finished(0);
    bool firstResult = false;
    DispatchQueue::global().async([&] {
        firstResult = manager->downloadReleaseNotes();
        finished.signal();
    });
    // Once the cloud has seen a request, the first refresh is known to be under way. Without this
    // wait the second call could get in first.
    ASSERT_TRUE(cloud.waitForRequests(1));

    EXPECT_FALSE(manager->downloadReleaseNotes());

    // The semaphore also orders the threads: firstResult is written before the signal and read
    // after the wait.
    ASSERT_TRUE(finished.wait(60s));
    EXPECT_TRUE(firstResult);
    // A single version request shows that the second call returned without contacting the cloud.
    EXPECT_EQ(cloud.requests(versionPath).size(), 1u);
}

}  // namespace
