#pragma once

#include <filesystem>
#include <vector>

// The simulated Macs running on this machine, so that a tool given no root
// folder finds the one that runs. While an object lives, its process's Mac is
// entered in a folder of the user's ($XDG_RUNTIME_DIR/stelvane-body-macs, else
// one in the temporary folder): a link named by the process id to the Mac's
// root folder. A process that died without removing its entry counts no more.
class RunningSimulatedMac {
public:
    explicit RunningSimulatedMac(const std::filesystem::path& root);
    ~RunningSimulatedMac();
    RunningSimulatedMac(const RunningSimulatedMac&) = delete;
    RunningSimulatedMac& operator=(const RunningSimulatedMac&) = delete;

    static std::filesystem::path folder();
    // The root folders of the Macs whose processes run, sorted; the entries
    // of ended processes are removed.
    static std::vector<std::filesystem::path> roots();

private:
    std::filesystem::path entry_;
};
