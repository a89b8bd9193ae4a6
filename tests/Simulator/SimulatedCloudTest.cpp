/*
 * Points the application's FirmwareManager at a SimulatedCloud and checks what the client gets
 * from it: offered versions, firmware images, release notes and refusals. Each test makes its
 * manager through client(), which takes the endpoint from the fixture's cloud and, unless told
 * otherwise, the token that cloud was given. Requests to the cloud run through onWorker, and
 * downloaded images are read back with fileIn.
 */
#include "Simulator/SimulatedCloud.h"

#include "Simulator/CameraFlasher.h"
#include "Simulator/CameraProfile.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "tests/Stelvane_Body/Update/FirmwareManagerFixture.h"

namespace {

constexpr const char* kToken = "cloud-test-token";

// The application's cloud client, in a temporary home, against the simulated cloud.
class SimulatedCloudTest : public FirmwareManagerFixture {
protected:
    std::shared_ptr<FirmwareManager> client(const std::string& token = kToken) const {
        FirmwareManager::Configuration configuration;
        configuration.settings.cloudServiceEndpoint = simulated.endpoint();
        configuration.settings.cloudServiceToken = token;
        return FirmwareManager::create(configuration);
    }

    // Two models are given versions of their own. Another model, such as KV7426, falls back to the
    // firmware in its profile.
    SimulatedCloud simulated{kToken, {{"KV7488", "1.1.0"}, {"KV7452", "3.0.2"}}};
};

TEST_F(SimulatedCloudTest, OffersEachModelsNewestVersion) {
    const auto manager = client();
    for (const std::string& model : FirmwareManager::deivceModel()) {
        EXPECT_NE(onWorker([&] { return manager->newestVersion(model); }), "") << model;
    }
    struct Case {
        const char* model;
        std::string newest;
    };
    // The last two names find no version. A path in the name must not lead to a profile:
    // "../KV7426" gets an empty answer although KV7426 itself is offered one.
    const Case cases[] = {
        {"KV7488", "1.1.0"},                                   // given
        {"KV7426", CameraProfile::named("KV7426").firmware},  // its profile's
        {"KV9999", ""},                                        // none: up to date
        {"../KV7426", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(onWorker([&] { return manager->newestVersion(c.model); }), c.newest) << c.model;
    }
}

// The images behind the links arrive whole and with the links' checksums,
// which the client compares.
TEST_F(SimulatedCloudTest, TheClientDownloadsTheImagesACameraFlashes) {
    const auto manager = client();
    EXPECT_TRUE(onWorker([&] { return manager->downloadFirmware("KV7488").has_value(); }));
    EXPECT_EQ(fileIn(*manager, "FWKV7488.bin"), CameraFlasher::image("KV7488", "1.1.0"));
    EXPECT_TRUE(onWorker([&] { return manager->downloadFirmware("KV7452").has_value(); }));
    EXPECT_EQ(fileIn(*manager, "FWKV7452.bin"), CameraFlasher::image("KV7452", "3.0.2"));
    EXPECT_FALSE(fileIn(*manager, "QX51207B.bin").empty());
}

// The document arrives with its announced checksum and lists each model's
// newest release first; a model given a newer version keeps its camera's under it.
TEST_F(SimulatedCloudTest, TheClientDownloadsTheReleaseNotesOfTheOfferedVersions) {
    const auto manager = client();
    ASSERT_TRUE(onWorker([&] { return manager->downloadReleaseNotes(); }));
    const auto versionsOf = [&](const std::string& model) {
        std::vector<std::string> versions;
        // A model without notes becomes an empty list, so the loop does not run and the result is
        // empty. value_or returns the list by value, which keeps it alive for the whole loop.
        for (const auto& entry : manager->releaseNotes(model).value_or(std::vector<nlohmann::json>{}))
            versions.push_back(entry.value("version", ""));
        return versions;
    };
    EXPECT_EQ(versionsOf("KV7488"), (std::vector<std::string>{"1.1.0", CameraProfile::named("KV7488").firmware}));
    EXPECT_EQ(versionsOf("KV7426"), std::vector<std::string>{CameraProfile::named("KV7426").firmware});
    EXPECT_TRUE(versionsOf("KV7488-card-error").empty()) << "a profile that is no model has no notes";
    EXPECT_TRUE(onWorker([&] { return manager->downloadReleaseNotes(); })) << "the copy is already the newest";
}

// To the client a refused token looks like having no update: newestVersion gives the same empty
// string as for an unknown model, and the download gives no value.
TEST_F(SimulatedCloudTest, RefusesAnotherToken) {
    const auto manager = client("another-token");
    EXPECT_EQ(onWorker([&] { return manager->newestVersion("KV7488"); }), "");
    EXPECT_FALSE(onWorker([&] { return manager->downloadFirmware("KV7488").has_value(); }));
}

}  // namespace
