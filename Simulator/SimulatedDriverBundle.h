#pragma once

#include "Simulator/SimulatedHost.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The camera driver's bundle on the simulated host: installed in the host's
// "/Library/Extensions" or not, loaded into its kernel or not. It answers the
// stand-in `kextstat` and `kextload` programs, which reach it through a socket
// in the host's tool state folder ("control.sock"): a request is one line,
// "kextstat", "kextload -b <identifier>" or "kextload <bundle path>"; the
// answer is the exit status on one line, then what the program prints.
// Clients are served one at a time, each given `clientBound` to send its
// request and again to take the answer, so one that stalls holds the others
// back no longer, and the host's own work is never counted against a client.
//
// A bundle is a folder whose Contents/Info.plist names its identifier; the
// simulated kernel has the code of the camera driver's identifier only.
class SimulatedDriverBundle {
public:
    static constexpr const char* kInstalledPath = "/Library/Extensions/QXRSCSIDriver.kext";
    static constexpr const char* kSocketName = "control.sock";
    static constexpr std::chrono::milliseconds kClientBound{2000};

    // What `kextload` does when asked for the driver.
    struct LoadBehaviour {
        bool loads = true;
        std::string output;  // printed on standard output
        int status = 0;
    };

    explicit SimulatedDriverBundle(SimulatedHost& host, std::chrono::milliseconds clientBound = kClientBound);
    ~SimulatedDriverBundle();
    SimulatedDriverBundle(const SimulatedDriverBundle&) = delete;
    SimulatedDriverBundle& operator=(const SimulatedDriverBundle&) = delete;

    void install();
    void uninstall();
    bool isInstalled() const;
    std::filesystem::path installedFolder() const;

    void setLoadBehaviour(LoadBehaviour behaviour);
    int loadRequests() const { return loadRequests_; }

    // The answers of the two programs: exit status and output.
    std::pair<int, std::string> kextstat() const;
    std::pair<int, std::string> kextload(const std::string& identifier);
    // The bundle at a path of the simulated Mac.
    std::pair<int, std::string> kextloadBundle(const std::string& path);

    // The CFBundleIdentifier of the bundle folder's property list.
    static std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundle);

private:
    std::pair<int, std::string> load();
    void serve();
    std::string answer(const std::string& request);

    SimulatedHost& host_;
    const std::chrono::milliseconds clientBound_;
    std::filesystem::path socketPath_;
    int listener_ = -1;
    std::thread server_;
    std::atomic<int> loadRequests_{0};
    mutable std::mutex mutex_;
    LoadBehaviour behaviour_;
};
