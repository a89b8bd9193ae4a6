/*
 * Tests the updater's stored settings through real files: what one object saves another reads, and
 * a file that cannot be used reads as holding no values. Such a file is logged as unreadable and
 * then replaced by the next save.
 */
#include "Platform/Updater/SPUUserDefaults.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"

#include "tests/fixtures/NotASmallFile.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(SPUUserDefaults, ValuesLastInTheFileAndADamagedFileStartsOver) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "data/UserDefaults.json";
    // The data folder does not exist yet, so saving has to create it. Separate objects do the
    // writing and the reading, which shows that values travel through the file and that the second
    // save keeps the first value.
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
    // The same object read good values a moment ago, so it must look at the file again and not
    // answer from memory.
    EXPECT_EQ(defaults.string("SUSkippedVersion"), std::nullopt);
    EXPECT_TRUE(console.contains("User defaults unreadable: "));
    defaults.setString("SUSkippedVersion", "2.2.0");
    EXPECT_EQ(defaults.string("SUSkippedVersion"), "2.2.0");
}

TEST(SPUUserDefaults, OnlyASmallRegularFileIsReadAsTheStore) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "UserDefaults.json";
    const SPUUserDefaults defaults(file);
    for (const NotASmallFile& kind : NotASmallFile::kinds(1 << 20)) {
        // remove_all also clears a folder with contents, which plain remove would refuse.
        std::filesystem::remove_all(file);
        kind.plant(file);
        LogCapture console(LogChannel::Console);

        EXPECT_EQ(defaults.string("SUFeedURL"), std::nullopt) << kind.name;

        ASSERT_EQ(console.entries().size(), 1u) << kind.name << ": " << console.text();
        EXPECT_TRUE(console.contains("User defaults unreadable: ")) << console.text();
        EXPECT_TRUE(console.contains(kind.cause)) << console.text();
    }
    // The next save puts a store of its own in the place of what is there.
    std::filesystem::remove_all(file);
    ::mkfifo(file.c_str(), 0600);
    // Opening a pipe with nobody at the other end can block, so the save has to replace it and not
    // write into it.
    defaults.setString("SUFeedURL", "file:///a/appcast.xml");
    EXPECT_EQ(defaults.string("SUFeedURL"), "file:///a/appcast.xml");
}

}  // namespace
