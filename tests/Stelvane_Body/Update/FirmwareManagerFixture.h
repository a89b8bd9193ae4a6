#pragma once

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "tests/fixtures/FakeCloud.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

// A firmware manager of its own against a fake cloud on loopback, with the
// user's folders in a temporary home.
class FirmwareManagerFixture : public testing::Test {
protected:
    static constexpr const char* token = "test-token-0123456";

    FirmwareManagerFixture() {
        environment_.set("XDG_DATA_HOME", (home_.path() / "data").string());
        environment_.set("XDG_CACHE_HOME", (home_.path() / "cache").string());
    }

    std::shared_ptr<FirmwareManager> makeManager(Duration requestTimeout = std::chrono::seconds(60),
                                                 Duration transferBound = std::chrono::minutes(15)) {
        FirmwareManager::Configuration configuration;
        configuration.settings.cloudServiceEndpoint = cloud.endpoint();
        configuration.settings.cloudServiceToken = token;
        configuration.requestTimeout = requestTimeout;
        configuration.transferBound = transferBound;
        return FirmwareManager::create(configuration);
    }

    // What `ask` answers on a worker, where the bounded wait holds (the main
    // thread never waits on the network).
    template <class Ask>
    static auto onWorker(Ask ask) {
        std::optional<decltype(ask())> answer;
        DispatchQueue::global().sync([&] { answer = ask(); });
        return *answer;
    }

    std::string fileIn(const FirmwareManager& manager, const std::string& name) const {
        return FileManager::defaultManager().contents(manager.resourceURL() / name);
    }

    // What a version query answers for a target, with the members given.
    static nlohmann::json versionResult(const std::string& target, nlohmann::json members = nlohmann::json::object()) {
        members["path"] = "StelvaneBody/" + target;
        members["target"] = target;
        return members;
    }

    TemporaryFolder home_;
    ScopedEnvironment environment_;
    FakeCloud cloud{token};
    LogCapture console{LogChannel::Console};
};
