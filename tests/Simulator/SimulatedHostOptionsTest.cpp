/*
 * Checks how SimulatedHostOptions turns command-line arguments into the description of a simulated
 * Mac, and how it refuses bad ones with std::invalid_argument. Accepted arguments are compared
 * field by field with default options that the case has altered. Camera names are looked up in a
 * folder of profiles that STELVANE_CAMERA_PROFILES can redirect, so some tests point it at folders
 * that cannot be read. One test runs the built application to see that such a refusal reaches the
 * person as an exit status and a message.
 */
#include "Simulator/SimulatedHostOptions.h"

#include "Platform/Foundation/Process.h"
#include "Simulator/CameraProfile.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using Options = SimulatedHostOptions;

TEST(SimulatedHostOptionsTest, ReadsTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        // Applied to fresh default options, so a case states just what its arguments change, and
        // the other compared fields must keep their defaults.
        std::function<void(Options&)> expect;  // changes from the default
    };
    // A value is either the next argument or what follows the first "=":
    // --cloud-firmware=QXRAL=2.0 gives the value QXRAL=2.0, which then splits into model and
    // version. A camera's traits follow its profile's name after "+", so
    // KV7488-card-error+encrypted+card-error is one profile with two traits.
    const Case cases[] = {
        {{}, [](Options&) {}},
        {{"--camera", "QXRAL"}, [](Options& o) { o.cameras = {{"QXRAL"}}; }},
        {{"--camera=KV7454+locked", "--camera", "KV7488-card-error+encrypted+card-error"},
         [](Options& o) { o.cameras = {{"KV7454", true}, {"KV7488-card-error", false, true, true}}; }},
        {{"--no-camera"}, [](Options& o) { o.cameras.clear(); }},
        {{"--driver-not-loaded"}, [](Options& o) { o.driver = Options::Driver::notLoaded; }},
        {{"--driver-not-installed"}, [](Options& o) { o.driver = Options::Driver::notInstalled; }},
        {{"--root", "/tmp/mac", "--admin-password=open sesame"},
         [](Options& o) {
             o.root = "/tmp/mac";
             o.administratorPassword = "open sesame";
         }},
        {{"--cloud"}, [](Options& o) { o.cloud = true; }},
        {{"--cloud-firmware", "KV7488=1.1.0", "--cloud-firmware=QXRAL=2.0"},
         [](Options& o) {
             // Giving a version is enough to turn the cloud on; --cloud is not needed beside it.
             o.cloud = true;
             o.cloudFirmware = {{"KV7488", "1.1.0"}, {"QXRAL", "2.0"}};
         }},
        {{"--newer-firmware"},
         [](Options& o) {
             // Worked out from the default camera, KV7488: raising the second number of 1.0.3
             // gives 1.1.0.
             o.cloud = true;
             o.cloudFirmware = {{"KV7488", "1.1.0"}};  // over its profile's 1.0.3
         }},
        {{"--refuse-capture", "audio"}, [](Options& o) { o.refusedCapture = {AVMediaTypeAudio}; }},
        {{"--refuse-capture=video", "--refuse-capture", "audio", "--refuse-capture", "video"},
         [](Options& o) { o.refusedCapture = {AVMediaTypeVideo, AVMediaTypeAudio}; }},
        {{"-platform", "offscreen", "--help"},
         [](Options& o) {
             // -platform and its value are kept in order for the application. An unknown option
             // with two dashes, such as --cameras, is refused instead, as the next test shows.
             o.help = true;
             o.applicationArguments = {"-platform", "offscreen"};
         }},
    };
    for (const Case& c : cases) {
        Options expected;
        c.expect(expected);
        const Options parsed = Options::parse(c.arguments);
        EXPECT_EQ(parsed.cameras, expected.cameras);
        EXPECT_EQ(parsed.driver, expected.driver);
        EXPECT_EQ(parsed.root, expected.root);
        EXPECT_EQ(parsed.administratorPassword, expected.administratorPassword);
        // Naming a medium again adds nothing: video, audio, video equals video and audio.
        EXPECT_EQ(parsed.refusedCapture, expected.refusedCapture);
        EXPECT_EQ(parsed.help, expected.help);
        EXPECT_EQ(parsed.applicationArguments, expected.applicationArguments);
        EXPECT_EQ(parsed.cloud, expected.cloud);
        EXPECT_EQ(parsed.cloudFirmware, expected.cloudFirmware);
    }
}

TEST(SimulatedHostOptionsTest, RefusesWhatItCannotDo) {
    // Among the reasons for refusal are a missing or empty value, a value for an option that takes
    // none, options that contradict each other, and a malformed version such as 1..0 or v1.1. A
    // camera or model may be named once: KV7488 and KV7488+locked clash although their traits
    // differ.
    const std::vector<std::vector<std::string>> cases = {
        {"--camera"},
        {"--camera", "NOSUCHCAM"},
        {"--camera", "../profiles/KV7488"},
        {"--camera", "KV7488+asleep"},
        {"--camera", "KV7488", "--camera", "KV7488+locked"},
        {"--camera", "KV7488", "--no-camera"},
        {"--driver-not-loaded", "--driver-not-installed"},
        {"--no-camera=yes"},
        {"--root="},
        {"--cameras", "KV7488"},
        {"--cloud=yes"},
        {"--cloud-firmware", "KV7488"},
        {"--cloud-firmware", "=1.1.0"},
        {"--cloud-firmware", "KV7488="},
        {"--cloud-firmware", "KV7488=1..0"},
        {"--cloud-firmware", "KV7488=v1.1"},
        {"--cloud-firmware", "../KV7488=1.1.0"},
        {"--cloud-firmware", "KV7488=1.1.0", "--cloud-firmware", "KV7488=1.2.0"},
        {"--cloud-firmware", "KV7488=1.1.0", "--newer-firmware"},
        {"--refuse-capture"},
        {"--refuse-capture", "screen"},
        {"--refuse-capture", "vide"},  // the media type's own code is no name for a person
    };
    for (const auto& arguments : cases) {
        EXPECT_THROW(Options::parse(arguments), std::invalid_argument) << arguments.front();
    }
}

TEST(SimulatedHostOptionsTest, ANewerFirmwareRaisesTheSecondNumber) {
    // The second part is raised as a number, not as a digit, so 2.9 becomes 2.10. A third part
    // becomes 0 (1.8.03 gives 1.9.0), none is added where there was none, and a lone 4 gains a
    // second part of 1.
    const std::pair<const char*, const char*> cases[] = {
        {"1.0.3", "1.1.0"}, {"2.9", "2.10"}, {"1.8.03", "1.9.0"}, {"4", "4.1"}};
    for (const auto& [version, newer] : cases) EXPECT_EQ(Options::newerFirmware(version), newer) << version;
}

// Names and profile folders the file system refuses to look at are refused
// like any unknown profile: a usage error, never another exception.
TEST(SimulatedHostOptionsTest, RefusesProfilesTheFileSystemCannotRead) {
    namespace fs = std::filesystem;
    const TemporaryFolder folder;
    const fs::path profiles = folder.path() / "profiles";
    fs::create_directories(profiles);
    fs::copy_file(CameraProfile::folder() / "KV7488.json", profiles / "KV7488.json");
    // A link that names itself, first as a profile and then as the folder of profiles. Following
    // either fails with an error of the file system, which is a different path through the code
    // than a file that is not there.
    fs::create_symlink("loop.json", profiles / "loop.json");
    fs::create_symlink("looping", folder.path() / "looping");
    struct Case {
        fs::path folder;
        std::vector<std::string> arguments;
        std::string reason;  // in the message
    };
    // A name of 300 characters is longer than the 255 bytes that common file systems allow. --help
    // fails here too, because the usage text lists the profiles and so has to read the folder.
    const Case cases[] = {
        {profiles, {"--camera", std::string(300, 'K')}, "File name too long"},
        {profiles, {"--camera", "loop"}, "Too many levels of symbolic links"},
        {folder.path() / "looping", {"--camera", "KV7488"}, "Too many levels of symbolic links"},
        {folder.path() / "missing", {"--help"}, "cannot be listed"},
        {folder.path() / "looping", {"--help"}, "cannot be listed"},
    };
    ScopedEnvironment environment;
    for (const Case& c : cases) {
        environment.set("STELVANE_CAMERA_PROFILES", c.folder.string());
        try {
            Options::parse(c.arguments);
            ADD_FAILURE() << c.arguments.back() << " accepted";
        } catch (const std::invalid_argument& error) {
            // The reason is compared as well, since a refusal under another rule would throw the
            // same type.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    // The variable still names the looping folder of the last case.
    EXPECT_THROW(Options::usage("Stelvane_Body"), std::invalid_argument);
    environment.set("STELVANE_CAMERA_PROFILES", profiles.string());
    // The looping loop.json lies in the same folder, yet does not keep its readable neighbour from
    // being used.
    EXPECT_EQ(Options::parse({"--camera", "KV7488"}).cameras, std::vector<Options::Camera>{{"KV7488"}});
}

TEST(SimulatedHostOptionsTest, TheProgramGivesTheUsageErrorWhenTheProfilesCannotBeRead) {
    const char* build = std::getenv("STELVANE_BUILD_DIR");
    // Stops the test here when the variable is missing, as a path cannot be made from a null
    // pointer.
    ASSERT_TRUE(build) << "run by ctest, which names the build tree";
    const std::string program = (std::filesystem::path(build) / "app" / "Stelvane_Body").string();
    ScopedEnvironment environment;
    environment.set("STELVANE_CAMERA_PROFILES", "/nonexistent/profiles");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--camera", std::string(300, 'K')}}) {
        const auto outcome = Process::run({program, arguments});
        ASSERT_TRUE(outcome.launched) << program;
        EXPECT_EQ(outcome.status, 64) << arguments.front();
        EXPECT_NE(outcome.errorOutput.find("(see --help)"), std::string::npos) << outcome.errorOutput;
    }
}

TEST(SimulatedHostOptionsTest, UsageNamesTheOptionsAndProfiles) {
    const std::string usage = Options::usage("Stelvane_Body");
    // The spaces around the last two names make them match as whole words; without them KV7488
    // would also be found inside KV7488-card-error.
    for (const char* part : {"--camera PROFILE", "--no-camera", "--driver-not-installed", "--driver-not-loaded",
                             "--root FOLDER", "--admin-password", "--refuse-capture MEDIA", "--help", " KV7488 ", " QXRAL "}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}

}  // namespace
