/*
 * Checks how Bundle reads a resource folder: its identity, its languages, its text tables and its
 * files. The fixture writes a small bundle with good and broken tables into a temporary folder,
 * and most tests open that one. The preferred languages and the main bundle are settings of the
 * whole process, so the fixture puts back the former and the test that replaces the main bundle
 * restores it. The last test checks when a program counts as having an application folder of its
 * own.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/LogCapture.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class BundleTest : public testing::Test {
protected:
    // Remembers the preferred languages before a test changes them; the destructor sets them
    // again.
    BundleTest() : savedLanguages_(Bundle::preferredLanguages()) {
        // The files start with a // line, which strict JSON forbids, so a good result also shows
        // that comments are accepted.
        folder_.write("Info.json",
                      "// identity\n{\"CFBundleName\": \"Sample\", \"CFBundleShortVersionString\": \"2.1\", "
                      "\"CFBundleIdentifier\": \"com.example.sample\", \"CFBundleDevelopmentRegion\": \"en\"}");
        folder_.write("en.lproj/Common.json",
                      "// English\n{\n  // note\n  \"Stop\": \"Stop\",\n  \"Buffering Mode\": \"Buffering Mode\",\n"
                      "  \"\\nHow to\": \"How to (leading break)\"\n}");
        folder_.write("de.lproj/Common.json", R"({"Stop": "Anhalten"})");
        folder_.write("zh-Hant.lproj/Common.json", R"({"Stop": "停止"})");
        // Cut off in the middle, so it cannot be parsed. The table after it is valid JSON but has
        // a number where a text belongs; both must be treated as malformed.
        folder_.write("de.lproj/Broken.json", "{ \"Stop\": ");
        folder_.write("de.lproj/NotTexts.json", R"({"Stop": 3})");
        folder_.write("Statement.docx", "document");
        // Has a table but not the .lproj ending, so it must not show up among the languages.
        folder_.write("NotALanguage/Common.json", "{}");
    }
    ~BundleTest() override { Bundle::setPreferredLanguages(savedLanguages_); }

    TemporaryFolder folder_;
    std::vector<std::string> savedLanguages_;
};

TEST_F(BundleTest, ChoosesTheFirstPreferredLanguageItHasElseItsDevelopmentRegion) {
    const Bundle bundle(folder_.path());
    // The names come back sorted and without their ending.
    EXPECT_EQ(bundle.localizations(), (std::vector<std::string>{"de", "en", "zh-Hant"}));
    struct Case {
        std::vector<std::string> preferred;
        const char* chosen;
    };
    // A region is dropped when only the language exists, so de-DE gives de, and letter case does
    // not matter. The order of preference wins over an exact match: en-GB before de gives en.
    // Script counts, so zh-Hans-CN does not take the zh-Hant texts and ends at the development
    // region.
    const Case cases[] = {
        {{"de-DE"}, "de"},        {{"zh-Hant-TW"}, "zh-Hant"}, {{"fr", "de"}, "de"},
        {{"fr"}, "en"},           {{}, "en"},                  {{"en-GB", "de"}, "en"},
        {{"zh-Hans-CN"}, "en"},   {{"DE-at"}, "de"},
    };
    for (const Case& c : cases) {
        Bundle::setPreferredLanguages(c.preferred);
        EXPECT_EQ(bundle.preferredLocalization(), std::string(c.chosen)) << testing::PrintToString(c.preferred);
    }
}

TEST_F(BundleTest, LooksUpKeysExactlyAndFallsBackToTheValueOrTheKey) {
    const Bundle bundle(folder_.path());
    Bundle::setPreferredLanguages({"en"});
    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* text;
    };
    // An empty fallback value means that the key itself is returned. A table that does not exist
    // behaves like a missing key.
    const Case cases[] = {
        {"Stop", "", "Common", "Stop"},
        {"Buffering mode", "", "Common", "Buffering mode"},  // another letter case is another key
        {"\nHow to", "", "Common", "How to (leading break)"},
        {"How to", "", "Common", "How to"},
        {"Missing", "", "Common", "Missing"},
        {"Missing", "Fallback", "Common", "Fallback"},
        {"Stop", "", "NoSuchTable", "Stop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bundle.localizedString(c.key, c.value, c.table), c.text) << c.key << " in " << c.table;

    // The same bundle object has to follow the change, so the language cannot be fixed when the
    // bundle is opened.
    Bundle::setPreferredLanguages({"de"});
    EXPECT_EQ(bundle.localizedString("Stop", "", "Common"), "Anhalten");
    EXPECT_EQ(bundle.localizedString("Buffering Mode", "", "Common"), "Buffering Mode");  // no borrowing from English
}

TEST_F(BundleTest, AMalformedTableReadsAsMissingAndIsReportedOnce) {
    const Bundle bundle(folder_.path());
    Bundle::setPreferredLanguages({"de"});
    LogCapture system(LogChannel::System);
    // Asks twice: both rounds must give the key back, but the second must not report the broken
    // tables again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bundle.localizedString("Stop", "", "Broken"), "Stop");
        EXPECT_EQ(bundle.localizedString("Stop", "", "NotTexts"), "Stop");
    }
    EXPECT_EQ(system.count("Broken.json"), 1u);
    EXPECT_EQ(system.count("NotTexts.json"), 1u);
}

TEST_F(BundleTest, IdentityAndResources) {
    const Bundle bundle(folder_.path());
    EXPECT_EQ(bundle.name(), "Sample");
    EXPECT_EQ(bundle.shortVersion(), "2.1");
    EXPECT_EQ(bundle.identifier(), "com.example.sample");
    // An absent key gives no value, rather than an empty text.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), std::nullopt);
    EXPECT_EQ(bundle.urlForResource("Statement", "docx"), folder_.path() / "Statement.docx");
    EXPECT_EQ(bundle.urlForResource("Statement", "pdf"), std::nullopt);
    EXPECT_EQ(bundle.urlForResource("en", "lproj"), std::nullopt);  // a folder is no file
    EXPECT_EQ(bundle.pathForResource("en", "lproj"), folder_.path() / "en.lproj");  // but a resource
    EXPECT_EQ(bundle.pathForResource("Statement", "docx"), folder_.path() / "Statement.docx");
    EXPECT_EQ(bundle.pathForResource("Tarnwick", "kext"), std::nullopt);

    // A folder with neither Info.json nor language folders is still a usable bundle: the queries
    // give nothing, and a text lookup gives its key.
    const TemporaryFolder empty;
    const Bundle bare(empty.path());
    EXPECT_EQ(bare.identifier(), std::nullopt);
    EXPECT_TRUE(bare.localizations().empty());
    EXPECT_EQ(bare.preferredLocalization(), std::nullopt);
    EXPECT_EQ(bare.localizedString("Stop", "", "Common"), "Stop");
}

TEST_F(BundleTest, TheApplicationBundleIsFoundWithItsIdentityAndEnglishTables) {
    const auto app = Bundle::main();
    EXPECT_EQ(app->resourcePath(), Bundle::applicationResourcePath());
    EXPECT_EQ(app->identifier(), "com.Velmora.StelvaneBodyTrevAllo");
    EXPECT_TRUE(app->name());
    EXPECT_TRUE(app->shortVersion());
    EXPECT_EQ(app->localizations(), std::vector<std::string>{"en"});

    const auto standIn = std::make_shared<const Bundle>(folder_.path());
    Bundle::setMain(standIn);
    EXPECT_EQ(Bundle::main(), standIn);
    Bundle::setMain(app);
}

// The build puts the application into a folder of its own, apart from the
// test programs, which find its resources and tools in the build tree.
TEST_F(BundleTest, TheApplicationHasAFolderOfItsOwnAndTestProgramsDoNot) {
    namespace fs = std::filesystem;
    const char* build = std::getenv("STELVANE_BUILD_DIR");
    // Fatal, because the value is turned into a path next and a null pointer cannot be.
    ASSERT_TRUE(build) << "run by ctest, which names the build tree";
    const fs::path app = fs::path(build) / "app";
    // Given a program's path, the call answers for that program; without one, it answers for the
    // running test program, which has no such folder. Resources and tools are nevertheless found
    // in the build tree.
    EXPECT_EQ(Bundle::applicationFolder(app / "Stelvane_Body"), app);
    EXPECT_EQ(Bundle::applicationFolder(), std::nullopt);
    EXPECT_EQ(Bundle::applicationResourcePath(), app / "Resources");
    EXPECT_EQ(Bundle::applicationFolderItem("simulated-tools"), app / "simulated-tools");

    struct Case {
        const char* program;
        std::optional<std::string> info;  // Resources/Info.json beside it
        bool ownFolder;
    };
    // The folder belongs to the program only if CFBundleExecutable names it. The same text under
    // CFBundleName is not enough, and neither is a folder without Info.json.
    const Case cases[] = {
        {"Tool", R"({"CFBundleExecutable": "Tool"})", true},
        {"Tool", R"({"CFBundleExecutable": "Other"})", false},
        {"Tool", R"({"CFBundleName": "Tool"})", false},
        {"Tool", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const TemporaryFolder folder;
        // The program file is empty, so the answer can only come from its name and from what lies
        // beside it.
        folder.write(c.program, "");
        if (c.info) folder.write("Resources/Info.json", *c.info);
        EXPECT_EQ(Bundle::applicationFolder(folder.path() / c.program).has_value(), c.ownFolder)
            << c.info.value_or("no resources");
    }
}

}  // namespace
