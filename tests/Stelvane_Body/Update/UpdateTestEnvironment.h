#pragma once

#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "tests/fixtures/FakeCloud.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

// The cloud and the user's folders of the whole test program: the process's
// firmware managers are made once, from the settings found on first use, so
// every test that reaches them shares one environment. Make it before they
// are first used.
class UpdateTestEnvironment {
public:
    static constexpr const char* kToken = "upgrade-test-token";

    static UpdateTestEnvironment& shared() {
        static UpdateTestEnvironment environment;
        return environment;
    }

    FakeCloud& cloud() { return *cloud_; }

private:
    UpdateTestEnvironment() {
        setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
        cloud_ = &FakeCloud::keepUntilTheTestsEnd(std::make_unique<FakeCloud>(kToken));
        const std::filesystem::path settings = home_.path() / "config" / AppConfiguration::applicationIdentifier();
        std::filesystem::create_directories(settings);
        std::ofstream(settings / "AppConfiguration.json")
            << nlohmann::json{{"cloudServiceEndpoint", cloud_->endpoint()}, {"cloudServiceToken", kToken}}.dump();
    }

    TemporaryFolder home_;
    FakeCloud* cloud_ = nullptr;
};
