#include "Platform/Updater/SPUUserDefaults.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"

#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(SPUUserDefaults, ValuesLastInTheFileAndADamagedFileStartsOver) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "data/UserDefaults.json";
    SPUUserDefaults(file).setString("SUFeedURL", "file:///a/appcast.xml");
    SPUUserDefaults(file).setString("SUSkippedVersion", "2.1.0");
    const SPUUserDefaults defaults(file);
    EXPECT_EQ(defaults.string("SUFeedURL"), "file:///a/appcast.xml");
    EXPECT_EQ(defaults.string("SUSkippedVersion"), "2.1.0");
    defaults.setString("SUFeedURL", std::nullopt);
    EXPECT_EQ(defaults.string("SUFeedURL"), std::nullopt);
    EXPECT_EQ(defaults.string("SUSkippedVersion"), "2.1.0");

    FileManager::defaultManager().write(file, "{ not json");
    LogCapture console(LogChannel::Console);
    EXPECT_EQ(defaults.string("SUSkippedVersion"), std::nullopt);
    EXPECT_TRUE(console.contains("User defaults unreadable: "));
    defaults.setString("SUSkippedVersion", "2.2.0");
    EXPECT_EQ(defaults.string("SUSkippedVersion"), "2.2.0");
}

}  // namespace
