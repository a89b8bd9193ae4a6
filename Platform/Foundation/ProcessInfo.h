#pragma once

#include <mutex>
#include <optional>
#include <string>

// What a process learns about the system it runs on. The system is the
// simulated Mac, so its version is the one the simulated host sets.
class ProcessInfo {
public:
    struct OperatingSystemVersion {
        int majorVersion = 0;
        int minorVersion = 0;
        int patchVersion = 0;
    };

    static ProcessInfo& processInfo();

    OperatingSystemVersion operatingSystemVersion() const;
    void setOperatingSystemVersion(OperatingSystemVersion version);
    // The login name of the user running the program (NSUserName): the one the
    // simulated host sets, else this machine's; empty when there is none.
    std::string userName() const;
    void setUserName(std::optional<std::string> name);

private:
    ProcessInfo() = default;

    mutable std::mutex mutex_;
    OperatingSystemVersion version_{14, 2, 1};
    std::optional<std::string> userName_;
};
