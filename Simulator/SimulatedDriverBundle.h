#pragma once

#include "Simulator/HostControlServer.h"
#include "Simulator/SimulatedHost.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

// The camera driver's bundle on the simulated host: installed in the host's
// "/Library/Extensions" or not, loaded into its kernel or not. It opens the
// host's control socket in its tool state folder ("control.sock") and answers
// there the stand-in `kextstat` and `kextload` programs: "kextstat",
// "kextload -b <identifier>" or "kextload <bundle path>". Others answer their
// own requests on the same socket (control()).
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

    HostControlServer& control() { return control_; }

    // The CFBundleIdentifier of the bundle folder's property list.
    static std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundle);

private:
    std::pair<int, std::string> load();
    HostControlServer::Answer answer(const std::string& request);

    SimulatedHost& host_;
    std::atomic<int> loadRequests_{0};
    mutable std::mutex mutex_;
    LoadBehaviour behaviour_;
    HostControlServer control_;
    HostControlServer::Route kextstatRoute_;
    HostControlServer::Route kextloadRoute_;
};
