#pragma once

#include "Platform/Updater/SPUHostBundle.h"
#include "TestSigningKey.h"

#include "tests/fixtures/HalvedBody.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// An installed version 2.0.0 in a temporary folder, its data folder, a feed
// file and a loopback server for the archives the feed names.
class UpdaterTestBench {
public:
    struct FeedItem {
        std::string version;
        std::string archiveURL;
        std::optional<std::string> signature;
    };

    UpdaterTestBench();
    ~UpdaterTestBench();

    std::string feedURL() const;
    void writeFeed(const std::vector<FeedItem>& items) const;
    // A gzipped tar of `files` (name -> contents), served at archiveURL(name).
    std::filesystem::path makeArchive(const std::string& name, const std::map<std::string, std::string>& files) const;
    std::string archiveURL(const std::string& name) const;
    // Serves `body` at heldURL(), its second half once it is released.
    void serveHeld(std::shared_ptr<HalvedBody> body);
    std::string heldURL() const;
    // The installed files, name -> contents.
    std::map<std::string, std::string> installedFiles() const;

    TemporaryFolder folder;
    std::filesystem::path root;
    TestSigningKey key;
    SPUHostBundle host;

private:
    std::mutex heldMutex_;
    std::shared_ptr<HalvedBody> held_;
    httplib::Server server_;
    int port_ = 0;
    std::thread serving_;
};
