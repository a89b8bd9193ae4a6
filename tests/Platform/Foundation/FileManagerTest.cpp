/*
 * Checks one shared, stateless-looking entry point against the real system: the folder lookup only
 * changes environment variables, while the other tests work on real files in temporary folders.
 * Failures are expected as std::filesystem::filesystem_error, and where path1() is checked it must
 * be the path the caller passed. The small-file tests plant one unsuitable thing after another at
 * a single path and look for the matching cause in the error text. Replace and move use a fixture
 * with a second folder on another file system, and are skipped where that folder cannot be made.
 */
#include "Platform/Foundation/FileManager.h"
#include "tests/fixtures/NotASmallFile.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const FileManager& files() { return FileManager::defaultManager(); }

TEST(FileManager, FindsTheUsersFoldersAfterTheXDGRules) {
    struct Case {
        SearchPathDirectory directory;
        const char* variable;
        const char* underHome;
    };
    for (const Case& c : {Case{SearchPathDirectory::applicationSupportDirectory, "XDG_DATA_HOME", "/home/u/.local/share"},
                          Case{SearchPathDirectory::cachesDirectory, "XDG_CACHE_HOME", "/home/u/.cache"},
                          Case{SearchPathDirectory::configurationDirectory, "XDG_CONFIG_HOME", "/home/u/.config"}}) {
        // HOME stays set through the first two steps, so the second can tell an ignored XDG value
        // from a missing one.
        ScopedEnvironment environment;
        environment.set("HOME", "/home/u");
        environment.set(c.variable, "/data/xdg");
        EXPECT_EQ(files().urls(c.directory), std::vector<fs::path>{"/data/xdg"});
        // The rules accept absolute paths only. A relative value counts as unset, so with
        // HOME=/home/u the caches directory becomes /home/u/.cache.
        environment.set(c.variable, "relative/ignored");
        EXPECT_EQ(files().urls(c.directory), std::vector<fs::path>{c.underHome});
        // With neither variable there is nothing to build a path from. The answer is then an empty
        // list, not an exception.
        environment.unset(c.variable);
        environment.unset("HOME");
        EXPECT_TRUE(files().urls(c.directory).empty()) << c.variable;
    }
}

TEST(FileManager, WritesAndReadsWholeFilesAndNamesWhatFailed) {
    TemporaryFolder folder;
    const fs::path file = folder.path() / "ReleaseNote.json";
    // The length is needed because a plain literal would end at the NUL: 5 bytes, the NUL and 6
    // more make 12. The next write is shorter, so leftover bytes of this one would show in the
    // contents.
    files().write(file, std::string("first\0binary", 12));
    files().write(file, "second");
    EXPECT_EQ(files().contents(file), "second");
    // Counts folder entries: exactly one means that two writes left no helper file beside the
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    // A folder can be named but not read as a file, so it must fail as a missing file does.
    // ADD_FAILURE records without throwing, which lets the loop go on to the second path.
    for (const fs::path& unreadable : {folder.path() / "missing.json", folder.path()}) {
        try {
            files().contents(unreadable);
            ADD_FAILURE() << unreadable;
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.path1(), unreadable);
        }
    }
}

// Three outcomes are kept apart: the contents, nullopt when nothing is there (a missing parent
// folder included), and an exception when something is there that is no small regular file. Links
// are followed by default, so "link" gives the contents of its target.
TEST(FileManager, ReadsASmallFileOnlyWhenItIsARegularFileWithinTheLimit) {
    TemporaryFolder folder;
    folder.write("settings.json", "{}");
    fs::create_symlink(folder.path() / "settings.json", folder.path() / "link");
    for (auto [name, contents] : {std::pair<const char*, std::optional<std::string>>{"settings.json", "{}"},
                                  {"link", "{}"},
                                  {"missing", std::nullopt},
                                  {"missing-folder/settings.json", std::nullopt}}) {
        EXPECT_EQ(files().smallFileContents(folder.path() / name, 100), contents) << name;
    }

    // A path that goes through a file is not "nothing there".
    EXPECT_THROW(files().smallFileContents(folder.path() / "settings.json/settings.json", 100), fs::filesystem_error);
    // The kinds are built for the same limit of 100 that the read below uses; the two numbers must
    // change together.
    for (const NotASmallFile& kind : NotASmallFile::kinds(100)) {
        const fs::path path = folder.path() / "planted";
        // All kinds share one path, so the previous one has to go first. On the first pass nothing
        // is there, which remove_all does not treat as an error.
        fs::remove_all(path);
        kind.plant(path);
        try {
            files().smallFileContents(path, 100);
            ADD_FAILURE() << kind.name;
        } catch (const fs::filesystem_error& error) {
            // Only a fragment is compared, since what() may also hold the paths and the system's
            // own message.
            EXPECT_NE(std::string(error.what()).find(kind.cause), std::string::npos) << error.what();
            EXPECT_EQ(error.path1(), path);
        }
    }
}

// Refusing links must leave ordinary and missing files as they were, and turn each planted kind
// into an error that names the cause for this mode.
TEST(FileManager, ReadsASmallFileNeverThroughALinkWhenLinksAreRefused) {
    TemporaryFolder folder;
    folder.write("ReleaseNote.json", "{}");
    EXPECT_EQ(files().smallFileContents(folder.path() / "ReleaseNote.json", 100, FileManager::Links::refuse), "{}");
    EXPECT_EQ(files().smallFileContents(folder.path() / "missing", 100, FileManager::Links::refuse), std::nullopt);

    std::vector<NotASmallFile> kinds = NotASmallFile::kinds(100);
    // The target of this link is itself acceptable, as the first check shows, so only the link can
    // be the reason for the failure. The lambda refers to folder, which is declared earlier and so
    // outlives the list.
    kinds.push_back({"link to a small file",
                     [&](const fs::path& at) { fs::create_symlink(folder.path() / "ReleaseNote.json", at); },
                     "", true});
    for (const NotASmallFile& kind : kinds) {
        const fs::path path = folder.path() / "planted";
        fs::remove_all(path);
        kind.plant(path);
        try {
            files().smallFileContents(path, 100, FileManager::Links::refuse);
            ADD_FAILURE() << kind.name;
        } catch (const fs::filesystem_error& error) {
            EXPECT_NE(std::string(error.what()).find(kind.causeWhenLinksAreRefused()), std::string::npos)
                << kind.name << ": " << error.what();
            EXPECT_EQ(error.path1(), path);
        }
    }
}

// One call makes a, a/b and a/b/c. A regular file in the middle of the path cannot become a
// folder, so that call throws.
TEST(FileManager, CreatesFoldersWithTheFoldersAboveThem) {
    TemporaryFolder folder;
    files().createDirectory(folder.path() / "a/b/c");
    EXPECT_TRUE(fs::is_directory(folder.path() / "a/b/c"));
    folder.write("file", "x");
    EXPECT_THROW(files().createDirectory(folder.path() / "file/sub"), fs::filesystem_error);
}

// A folder goes together with its contents in one call. Removing it again throws, unlike
// fs::remove_all, which just returns 0 when there is nothing to remove.
TEST(FileManager, RemovesFilesAndFolders) {
    TemporaryFolder folder;
    folder.write("tree/leaf", "x");
    files().removeItem(folder.path() / "tree");
    EXPECT_FALSE(files().fileExists(folder.path() / "tree"));
    EXPECT_THROW(files().removeItem(folder.path() / "tree"), fs::filesystem_error);
}

// /dev/shm is a file system of its own (tmpfs) beside the temporary folder.
class FileManagerAcrossFileSystems : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // buffer of our own.
        std::string pattern = "/dev/shm/stelvane-XXXXXX";
        // GTEST_SKIP returns from SetUp, so other_ is still empty and the test body does not run.
        if (!fs::is_directory("/dev/shm") || !::mkdtemp(pattern.data())) GTEST_SKIP() << "no second file system";
        other_ = pattern;
    }
    // Runs after a skipped SetUp too, hence the check for an empty path. The error_code overload
    // keeps a failed clean-up from throwing.
    void TearDown() override {
        std::error_code ignored;
        if (!other_.empty()) fs::remove_all(other_, ignored);
    }

    fs::path other_;
    TemporaryFolder folder_;
};

// The first pass takes the new file from the destination's own folder, the second from /dev/shm. A
// plain rename cannot cross file systems, so the second pass needs another way to the same result.
TEST_F(FileManagerAcrossFileSystems, ReplaceSwapsTheFileInWholeOnEitherFileSystem) {
    for (const fs::path& from : {folder_.path(), other_}) {
        // Puts the old contents back, otherwise the second pass would find "new image" from the
        // first and prove nothing.
        folder_.write("FWKV7482.bin", "old image");
        files().write(from / "download.tmp", "new image");
        files().replaceItem(folder_.path() / "FWKV7482.bin", from / "download.tmp");
        EXPECT_EQ(files().contents(folder_.path() / "FWKV7482.bin"), "new image");
        EXPECT_FALSE(files().fileExists(from / "download.tmp"));
        // Nothing left beside the destination.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1) << from;
    }
}

// The destination's folder does not exist, so the replace cannot succeed. The downloaded file must
// survive that, or the caller would have nothing left to try again with.
TEST_F(FileManagerAcrossFileSystems, AFailedReplaceKeepsBothFiles) {
    files().write(other_ / "download.tmp", "new image");
    EXPECT_THROW(files().replaceItem(folder_.path() / "missing/FWKV7482.bin", other_ / "download.tmp"),
                 fs::filesystem_error);
    EXPECT_EQ(files().contents(other_ / "download.tmp"), "new image");
}

TEST_F(FileManagerAcrossFileSystems, MoveRefusesToOverwrite) {
    files().write(other_ / "a.bin", "a");
    files().moveItem(other_ / "a.bin", folder_.path() / "a.bin");
    EXPECT_EQ(files().contents(folder_.path() / "a.bin"), "a");
    EXPECT_FALSE(files().fileExists(other_ / "a.bin"));

    files().write(other_ / "b.bin", "b");
    // Unlike replaceItem, a move onto an existing name throws, and a.bin must still hold "a"
    // rather than "b" afterwards.
    EXPECT_THROW(files().moveItem(other_ / "b.bin", folder_.path() / "a.bin"), fs::filesystem_error);
    EXPECT_EQ(files().contents(folder_.path() / "a.bin"), "a");
}

}  // namespace
