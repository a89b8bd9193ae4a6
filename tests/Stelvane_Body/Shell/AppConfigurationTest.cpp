/*
 * Checks how the application's settings are put together from built-in values, a JSON file and
 * environment variables, and which cloud addresses may be formed from them. The fixture points the
 * configuration folder at a temporary one and clears the variables, so the machine's own settings
 * stay out. Tests then write a file or set variables, call load, and look at both the values and
 * the console log. Anything unusable must leave the built-in value in place and be reported
 * without revealing a secret.
 */
#include "Stelvane_Body/Shell/AppConfiguration.h"

#include "Platform/Foundation/LogCapture.h"
#include "tests/fixtures/NotASmallFile.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class AppConfigurationTest : public testing::Test {
protected:
    AppConfigurationTest() {
        // settingsFile derives its path from this variable, so it has to be set before a test
        // reads or writes the file.
        environment_.set("XDG_CONFIG_HOME", folder_.path().string());
        for (const char* variable : {"STELVANE_CLOUD_SERVICE_ENDPOINT", "STELVANE_CLOUD_SERVICE_TOKEN",
                                     "STELVANE_MAKER_WEB_SITE", "STELVANE_FACTORY_DEFAULT_PASSWORD"}) {
            environment_.unset(variable);
        }
    }

    void writeSettings(std::string_view contents) {
        folder_.write(*AppConfiguration::settingsFile(), contents);
    }

    // Members are destroyed in reverse order, so the environment is released before the folder
    // that its variable points to.
    TemporaryFolder folder_;
    ScopedEnvironment environment_;
    LogCapture console_{LogChannel::Console};
};

TEST_F(AppConfigurationTest, BuiltInValuesStandWithoutFileOrEnvironment) {
    EXPECT_EQ(AppConfiguration::settingsFile(),
              folder_.path() / AppConfiguration::applicationIdentifier() / "AppConfiguration.json");
    const AppConfiguration configuration = AppConfiguration::load();
    EXPECT_EQ(configuration.cloudServiceToken, "k-plumtive-gateway");
    EXPECT_EQ(configuration.factoryDefaultPassword, "90817263");
    // rfind with position 0 can match only at the start, so this tests for the prefix without
    // fixing the whole address.
    EXPECT_EQ(configuration.cloudServiceEndpoint.rfind("https://", 0), 0u);
    EXPECT_EQ(configuration.makerWebSite.rfind("https://", 0), 0u);
    // A missing file is the normal case and is not worth a message.
    EXPECT_TRUE(console_.entries().empty());
}

TEST_F(AppConfigurationTest, TheFileSetsValuesAndTheEnvironmentWins) {
    // The comment and the unknown key in the text must not stop the other values from being read.
    writeSettings(R"({
        // for the test service
        "cloudServiceEndpoint": "http://127.0.0.1:8080",
        "cloudServiceToken": "file-token",
        "somethingElse": true
    })");
    // The token is set in both places to show which one wins; the web site comes from the
    // environment alone.
    environment_.set("STELVANE_CLOUD_SERVICE_TOKEN", "environment-token");
    environment_.set("STELVANE_MAKER_WEB_SITE", "https://www.example.org");

    const AppConfiguration configuration = AppConfiguration::load();

    EXPECT_EQ(configuration.cloudServiceEndpoint, "http://127.0.0.1:8080");
    EXPECT_EQ(configuration.cloudServiceToken, "environment-token");
    EXPECT_EQ(configuration.makerWebSite, "https://www.example.org");
    EXPECT_EQ(configuration.factoryDefaultPassword, "90817263");
}

TEST_F(AppConfigurationTest, ABrokenFileKeepsTheBuiltInValuesAndNeverShowsASecret) {
    // The first text is not valid JSON, as the token has no quotes. The second parses, but two of
    // its values have the wrong type. Both contain s3cret, so a message that quoted the input
    // would be caught.
    for (const char* contents : {R"({"cloudServiceToken": s3cret-token-value})",
                                 R"({"cloudServiceToken": 12, "factoryDefaultPassword": ["s3cret"],
                                     "makerWebSite": "https://www.example.org"})"}) {
        console_.clear();
        writeSettings(contents);
        const AppConfiguration configuration = AppConfiguration::load();
        EXPECT_EQ(configuration.cloudServiceToken, "k-plumtive-gateway");
        EXPECT_EQ(configuration.factoryDefaultPassword, "90817263");
        EXPECT_FALSE(console_.entries().empty()) << contents;
        EXPECT_FALSE(console_.contains("s3cret")) << console_.text();
    }
    // The second text is still on disk: its one good value is used although its neighbours were
    // refused.
    EXPECT_EQ(AppConfiguration::load().makerWebSite, "https://www.example.org");
}

// None of these may hang the start or fill the memory; each is said once.
TEST_F(AppConfigurationTest, OnlyASmallRegularFileIsReadAsTheSettingsFile) {
    const std::filesystem::path file = *AppConfiguration::settingsFile();
    for (const NotASmallFile& kind : NotASmallFile::kinds(1 << 20)) {
        // The whole folder is removed because the previous kind need not be a plain file that
        // could simply be overwritten.
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        kind.plant(file);
        console_.clear();

        const AppConfiguration configuration = AppConfiguration::load();

        EXPECT_EQ(configuration.cloudServiceToken, "k-plumtive-gateway") << kind.name;
        // One entry exactly, so the same problem is neither passed over in silence nor reported
        // twice. The checks after it want the cause and the path in that entry.
        ASSERT_EQ(console_.entries().size(), 1u) << kind.name << ": " << console_.text();
        EXPECT_EQ(console_.count("[AppConfiguration] built-in values kept: "), 1u) << console_.text();
        EXPECT_TRUE(console_.contains(kind.cause)) << console_.text();
        EXPECT_TRUE(console_.contains(file.string())) << console_.text();
    }
}

TEST_F(AppConfigurationTest, TheTokenTravelsInTheClearOnlyToThisMachine) {
    struct Row {
        const char* endpoint;
        std::optional<std::string> address;
    };
    for (const Row& row : {Row{"https://cloud.velmora.example", "https://cloud.velmora.example/v1/api/generateLink"},
                           Row{"http://127.0.0.1:8080", "http://127.0.0.1:8080/v1/api/generateLink"},
                           Row{"http://cloud.velmora.example", std::nullopt},
                           Row{"ftp://cloud.velmora.example", std::nullopt},
                           Row{"cloud.velmora.example", std::nullopt}}) {
        AppConfiguration configuration;
        configuration.cloudServiceEndpoint = row.endpoint;
        // The path is appended to the endpoint, so it brings its own leading slash.
        const auto url = configuration.cloudServiceURL("/v1/api/generateLink");
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, row.address) << row.endpoint;
    }
}

}  // namespace
