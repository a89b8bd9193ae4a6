#include "Simulator/SimulatedHostOptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Options = SimulatedHostOptions;

TEST(SimulatedHostOptionsTest, ReadsTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::function<void(Options&)> expect;  // changes from the default
    };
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
        {{"-platform", "offscreen", "--help"},
         [](Options& o) {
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
        EXPECT_EQ(parsed.help, expected.help);
        EXPECT_EQ(parsed.applicationArguments, expected.applicationArguments);
    }
}

TEST(SimulatedHostOptionsTest, RefusesWhatItCannotDo) {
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
    };
    for (const auto& arguments : cases) {
        EXPECT_THROW(Options::parse(arguments), std::invalid_argument) << arguments.front();
    }
}

TEST(SimulatedHostOptionsTest, UsageNamesTheOptionsAndProfiles) {
    const std::string usage = Options::usage("Stelvane_Body");
    for (const char* part : {"--camera PROFILE", "--no-camera", "--driver-not-installed", "--driver-not-loaded",
                             "--root FOLDER", "--admin-password", "--help", " KV7488 ", " QXRAL "}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}

}  // namespace
