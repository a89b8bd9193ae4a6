/*
 * Checks that removeAbandoned() deletes only regular files that are named like a download part and
 * belong to no live DownloadPart. The test puts one such file among entries that must stay, runs
 * the clean-up, and compares the remaining names and the single line written to the console.
 */
#include "Platform/Network/DownloadPart.h"

#include "Platform/Foundation/LogCapture.h"
#include "tests/fixtures/DownloadParts.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Only a regular file that no task has is a part a program left behind.
TEST(DownloadPart, RemovesOnlyThePartsNoTaskHas) {
    TemporaryFolder folder;
    const fs::path here = folder.path() / "Application Support";
    // Alive until the end of the test, so its file counts as in use during the clean-up.
    const DownloadPart inUse(here);
    folder.write("Application Support/StelvaneDownload.k1lL3d", "half an image");
    folder.write("Application Support/FWKV7482.bin", "image");
    // This folder, the fifo and the link below have the name of a part but are not regular files.
    // The link leads to a regular file, so the clean-up must judge the link and not its target.
    fs::create_directory(here / "StelvaneDownload.folder");
    ::mkfifo((here / "StelvaneDownload.fifo").c_str(), 0600);
    fs::create_symlink(here / "FWKV7482.bin", here / "StelvaneDownload.link");
    LogCapture console(LogChannel::Console);

    DownloadPart::removeAbandoned(here);

    std::vector<std::string> kept = downloadPartsIn(here);
    std::vector<std::string> expected = {"StelvaneDownload.fifo", "StelvaneDownload.folder", "StelvaneDownload.link",
                                         inUse.path().filename().string()};
    // Directory listings come in no fixed order, so both lists are sorted before they are
    // compared.
    std::ranges::sort(kept);
    std::ranges::sort(expected);
    EXPECT_EQ(kept, expected);
    EXPECT_TRUE(fs::exists(here / "FWKV7482.bin"));
    EXPECT_EQ(console.entries().size(), 1u) << console.text();
    EXPECT_TRUE(console.contains("Removed the part of an unfinished download: " +
                                 (here / "StelvaneDownload.k1lL3d").string() + "\n"));

    // A folder that does not exist must be passed over without an exception.
    DownloadPart::removeAbandoned(folder.path() / "missing");
}

}  // namespace
