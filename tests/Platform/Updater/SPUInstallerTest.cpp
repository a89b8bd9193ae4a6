/*
 * Checks that an empty, a relative and a root installation folder are each refused with the same
 * message.
 */
#include "Platform/Updater/SPUInstaller.h"

#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(SPUInstaller, RefusesAnInstallationFolderItCannotPlace) {
    TemporaryFolder data;
    for (const char* folder : {"", "relative/app", "/"}) {
        // The archive does not exist either, so the exact error text below shows that the folder
        // is what gets reported.
        const auto outcome = SPUInstaller::install("/nonexistent/update.tar.gz",
                                                   {.installationFolder = folder, .dataFolder = data.path()});
        EXPECT_EQ(outcome.kind, SPUInstaller::Outcome::Kind::failed) << folder;
        EXPECT_EQ(outcome.error, "The installation folder is not known.") << folder;
    }
}

}  // namespace
