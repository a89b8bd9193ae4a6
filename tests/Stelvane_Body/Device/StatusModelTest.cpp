/*
 * Checks StatusModel on registered camera records, with a scripted cloud answering its version
 * queries. A test usually sets the cloud's answer, builds a model with statusOf(), calls it, and
 * lets MainLoop::runUntilIdle() finish the background queries before it looks again. The cloud and
 * its request list outlast a single test, so exact request counts are taken as the difference from
 * an earlier count.
 */
#include "Stelvane_Body/Device/StatusModel.h"

#include "CameraProtocol/QXRCommand.h"
#include "CameraProtocol/QXRModels.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/ReleaseNotesRefreshRule.h"
#include "tests/fixtures/FakeCloud.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// Registered cameras, and the cloud that FirmwareManager.shared asks; the
// process's settings name the cloud before anything reads them.
class StatusModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        data = new TemporaryFolder();
        // One for the program: the firmware managers keep the endpoint they first read.
        if (!cloud) cloud = &FakeCloud::keepUntilTheTestsEnd(std::make_unique<FakeCloud>());
        environment = new ScopedEnvironment();
        environment->set("XDG_DATA_HOME", data->path().string());
        environment->set("STELVANE_CLOUD_SERVICE_ENDPOINT", cloud->endpoint());
        QXRCommand::rebuildCommandCache();
    }
    static void TearDownTestSuite() {
        MainLoop::runUntilIdle();  // the release-notes downloads end before the cloud goes
        delete environment;
        delete data;
    }
    // Each test judges its models as at launch.
    void SetUp() override { ReleaseNotesRefreshRule::shared().reset(); }
    // A record left behind would let a later test find a camera that it never registered. The
    // cloud's answers and requests are not cleared here.
    void TearDown() override {
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
    }

    // The registry and the caller share the returned record, so a test can change it later and the
    // registry sees the change. A second call with the same key replaces the record in the map.
    static std::shared_ptr<DiskDriver_Parameter> registerCamera(const std::string& key,
                                                                std::optional<std::string> model, int cut = 0,
                                                                std::optional<std::string> firmware = {}) {
        auto record = std::make_shared<DiskDriver_Parameter>();
        record->ModelName = std::move(model);
        record->cut = cut;
        record->FWVersion = std::move(firmware);
        SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[key] = record; });
        return record;
    }
    // A camera of the model on the command set of its firmware 1.0.0.
    static StatusModel statusOf(const std::string& model, std::optional<std::string> firmware = {}) {
        // The command set is picked for 1.0.0 whatever firmware text the record gets, so a test
        // can vary the text, or leave it out, without changing the commands. The key is fixed, so
        // each call replaces the previous camera. If init refuses the record, value() throws and
        // the test fails.
        registerCamera("SN", model, QXRModels::commandSetIndex(model, "1.0.0"), std::move(firmware));
        return StatusModel::init("SN").value();
    }
    // Firmware queries use the same path, so the target in the request body tells the two kinds
    // apart. A body without a target is not counted.
    static std::size_t releaseNoteQueries() {
        std::size_t count = 0;
        for (const auto& request : cloud->requests("/v1/api/get/version"))
            count += request.json().value("target", "") == "releasenote";
        return count;
    }
    // Up: the copy is current (no copy, no checksum). Down: the query fails.
    static void answerReleaseNotes(bool up) {
        cloud->answer("/v1/api/get/version", "releasenote",
                      up ? FakeCloud::Answer::version({{"path", ""}, {"target", "releasenote"}})
                         : FakeCloud::Answer::text("down", 502));
    }
    static void answerVersion(const std::string& model, std::optional<std::string> version) {
        nlohmann::json result{{"path", ""}, {"target", model}};
        // Without a version the key is left out altogether, which is a different answer from an
        // empty version.
        if (version) result["version"] = *version;
        cloud->answerVersion(model, result);
    }

    // The folder and the environment are made for each run of the suite and deleted at its end.
    // The cloud pointer is kept, so a repeated run finds the same cloud and does not make a second
    // one.
    static inline TemporaryFolder* data = nullptr;
    static inline ScopedEnvironment* environment = nullptr;
    static inline FakeCloud* cloud = nullptr;
};

TEST_F(StatusModelTest, InitNeedsARecordWithAModelWhoseCommandSetIsCached) {
    registerCamera("NOMODEL", std::nullopt);
    registerCamera("NOSET", "QXREMV", 0);  // QXREMVCmd_0 does not exist
    registerCamera("UNKNOWN", "QXREMZ", 0);
    // The cut becomes the suffix of the command set's name: KV7434 with cut 1 must lead to
    // KV7434Cmd_1.
    auto record = registerCamera("GOOD", "KV7434", 1);

    EXPECT_FALSE(StatusModel::init("MISSING"));
    EXPECT_FALSE(StatusModel::init("NOMODEL"));
    EXPECT_FALSE(StatusModel::init("NOSET"));
    EXPECT_FALSE(StatusModel::init("UNKNOWN"));
    auto status = StatusModel::init("GOOD");
    ASSERT_TRUE(status);
    // This compares pointers, so it proves that the model holds the registered record itself and
    // not a copy with equal fields.
    EXPECT_EQ(status->parameters(), record);
    EXPECT_EQ(status->commands(), QXRCommand::commandDictionary("KV7434Cmd_1"));
}

TEST_F(StatusModelTest, FamilyAndPictureFollowTheModelTables) {
    const std::pair<const char*, const char*> families[] = {
        {"QXRAL", "QXRALV"},  {"QXRALW", "QXRALW"}, {"KV7426", "QXRALW"}, {"KV7428", "QXRALX"},
        {"KV7429", "QXRALY"}, {"QXRDU", "QXRDUV"},  {"QXRIS", "QXRISV"},  {"QXREMV", "QXREMV"},
        {"KV7489", "QXREMV"}, {"QXRKEV", "QXRKEV"}, {"KV7476", "QXRKEV"}, {"KV7434", "QXRMOV"},
        {"KV7454", "QXRHOV"}, {"KV7452", "QXRHOV"},
    };
    for (auto [model, family] : families) {
        auto status = statusOf(model, "1.0.0");
        EXPECT_EQ(status.modelFamily(), family) << model;
        EXPECT_EQ(currentModelName(), model);
    }
    // The record is shared: what changes in place is seen through the model.
    auto status = statusOf("KV7434");
    // The model is matched exactly: "kv7434" is not supported although "KV7434" belongs to QXRMOV.
    for (const char* other : {"QXREMZ", "", "kv7434"}) {
        changeFields(*status.parameters(), [&](auto& r) { r.ModelName = other; });
        EXPECT_EQ(status.modelFamily(), "Not Support") << other;
    }
    // A name that is absent, as opposed to empty, must also read as empty text.
    changeFields(*status.parameters(), [](auto& r) { r.ModelName.reset(); });
    EXPECT_EQ(status.modelName(), "");

    for (const char* asset : {"img_Status_QXRAL", "img_Status_QXRDU", "img_Status_QXREM", "img_Status_QXRIS",
                              "img_Status_QXRKE", "img_Status_QXRHO"})
        NSImage::registerImageNamed(asset, std::make_shared<NSImage>(QSizeF(4, 4), [](QPainter&, const QRectF&) {}));
    // Families that differ in the last letter can share a picture: QXRALV and QXRALY both lead to
    // img_Status_QXRAL.
    const std::pair<const char*, const char*> pictures[] = {
        {"QXRALV", "img_Status_QXRAL"}, {"QXRALY", "img_Status_QXRAL"}, {"QXRDUV", "img_Status_QXRDU"},
        {"QXREMV", "img_Status_QXREM"}, {"QXRISV", "img_Status_QXRIS"}, {"QXRKEV", "img_Status_QXRKE"},
        {"QXRHOV", "img_Status_QXRHO"},
    };
    for (auto [family, asset] : pictures) {
        auto image = statusProductImage(family);
        // The assertion ends the test here if there is no image, before the pointer is used.
        ASSERT_TRUE(image) << family;
        EXPECT_EQ(image->name(), asset);
    }
    EXPECT_FALSE(statusProductImage("Not Support"));
    EXPECT_FALSE(statusProductImage("QXRMOV"));  // its asset is missing here
}

TEST_F(StatusModelTest, FirmwareTextIsTheDisplayFormOrTheUpdateRequest) {
    // Numeric versions are shortened to their first two parts, so 1.0.23 is shown as 1.0, while
    // currentFWVersion() keeps the full text. A text with a part that is not a number is shown
    // whole.
    EXPECT_EQ(statusOf("KV7434", "1.0.23").firmwareVersion(), "1.0");
    EXPECT_EQ(currentFWVersion(), "1.0.23");
    EXPECT_EQ(statusOf("KV7434", "1.0.beta").firmwareVersion(), "1.0.beta");

    EXPECT_EQ(statusOf("KV7434").firmwareVersion(), "Please update firmware.");
    // A record without firmware text leaves the global at the value of the camera before it.
    EXPECT_EQ(currentFWVersion(), "1.0.beta");
}

// On the main thread the first look finds nothing and asks in the background.
TEST_F(StatusModelTest, LatestFirmwareIsAskedOnceAndThenRemembered) {
    answerVersion("KV7454", "1.2.0");
    const auto asked = cloud->requests("/v1/api/get/version").size();
    auto status = statusOf("KV7454");
    EXPECT_EQ(status.latestFirmwareVersion(), "");
    MainLoop::runUntilIdle();
    EXPECT_EQ(status.latestFirmwareVersion(), "1.2.0");
    // The cloud's answer changes after the first one has arrived, so a model that took a new
    // answer would show 9.9.9.
    answerVersion("KV7454", "9.9.9");
    EXPECT_EQ(status.latestFirmwareVersion(), "1.2.0");
    // Three looks make one request. Release-note queries would count here too, so this also shows
    // that none was sent.
    EXPECT_EQ(cloud->requests("/v1/api/get/version").size() - asked, 1u);
}

TEST_F(StatusModelTest, IsLatestFirmwareComparesWithTheCloudAndRefreshesReleaseNotes) {
    const auto asked = cloud->requests().size();
    EXPECT_TRUE(statusOf("KV7434").isLatestFirmware());
    MainLoop::runUntilIdle();
    EXPECT_EQ(cloud->requests().size(), asked);  // no firmware text: nothing asked, nothing fetched

    struct Case {
        const char* model;
        const char* firmware;
        std::optional<std::string> cloudVersion;
        bool latest;
        bool scripted = true;  // else the cloud answers 404
    };
    // In the third row 1.10.0 is newer than 1.9.9 because the parts compare as numbers; as text it
    // would be older. In the fourth, 1.2 is older than 1.2.1 because it lacks the third part. The
    // last two are judged latest even against 9.0.0.
    const Case cases[] = {
        {"KV7488", "1.0.5", "1.2.0", false},
        {"KV7489", "1.2.0", "1.2.0", true},
        {"KV7482", "1.10.0", "1.9.9", true},
        {"KV7486", "1.2", "1.2.1", false},
        {"KV7472", "1.0.0", std::nullopt, true},  // an answer without a version
        {"KV7476", "1.0.0", std::nullopt, true, false},
        {"KV7452", "0.1.0_I0919", "9.0.0", true},  // customer editions
        {"KV7426", "0.1.0 I0823", "9.0.0", true},
    };
    // Each model appears in one row, so a version remembered for an earlier row cannot answer for
    // a later one. The first judgement starts the query and the second, after the loop has run,
    // compares with the answer.
    for (const auto& c : cases) {
        if (c.scripted) answerVersion(c.model, c.cloudVersion);
        const auto status = statusOf(c.model, c.firmware);
        EXPECT_TRUE(status.isLatestFirmware()) << "no answer yet: " << c.model;
        MainLoop::runUntilIdle();
        EXPECT_EQ(status.isLatestFirmware(), c.latest) << c.model;
    }
    // The last judgement in the loop may have started a refresh of its own, which has to end
    // before the queries are counted. The bound is a minimum because several models are judged and
    // the cloud's list also holds queries from other tests.
    MainLoop::runUntilIdle();
    EXPECT_GE(releaseNoteQueries(), 1u);
}

// A row judges its camera at every draw; the notes are fetched once for an answer that stays.
TEST_F(StatusModelTest, DrawingARowAgainAndAgainRefreshesTheReleaseNotesOnce) {
    answerVersion("KV7429", "1.0.0");
    answerReleaseNotes(true);
    const auto before = releaseNoteQueries();
    // The camera's version equals the cloud's, so the answer is true before and after the cloud
    // replies. It never changes, which leaves the first judgement as the one reason to refresh.
    const auto status = statusOf("KV7429", "1.0.0");
    for (int draw = 0; draw < 10; ++draw) {
        EXPECT_TRUE(status.isLatestFirmware());
        // Running the loop after every draw gives a surplus query the time to reach the cloud and
        // be counted.
        MainLoop::runUntilIdle();
    }
    EXPECT_EQ(releaseNoteQueries() - before, 1u);
}

// The cloud was down when the row was first drawn: the next draw tries again.
TEST_F(StatusModelTest, AFailedReleaseNotesRefreshIsTriedAgainAtTheNextDraw) {
    answerVersion("KV7429", "1.0.0");
    answerReleaseNotes(false);
    LogCapture console(LogChannel::Console);
    const auto before = releaseNoteQueries();
    const auto status = statusOf("KV7429", "1.0.0");
    // Draws once, lets the background work end, and returns the number of queries since the start
    // of the test. The totals below therefore go 1, 2, 3 and then stay at 3.
    const auto drawn = [&] {
        status.isLatestFirmware();
        MainLoop::runUntilIdle();
        return releaseNoteQueries() - before;
    };
    EXPECT_EQ(drawn(), 1u);
    EXPECT_EQ(drawn(), 2u);
    answerReleaseNotes(true);
    EXPECT_EQ(drawn(), 3u);
    EXPECT_EQ(drawn(), 3u) << "the copy is current";
    // Each of the two failed refreshes prints this line once, and the successful one does not.
    EXPECT_EQ(console.count("[downloadReleaseNotes()] releasenote's firmware checksum not found"), 2u);
}

}  // namespace
