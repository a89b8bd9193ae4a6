#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the simulated host shares with its stand-in command-line tools
// (Simulator/tools), which run as separate processes. It is one folder, named
// to the tools by the environment variable STELVANE_HOST_STATE:
//
//   mounted/<BSD name>    link to the volume's folder while the disk is mounted
//   unmounted/<BSD name>  the same link while the disk is attached, not mounted
//   in-use/<BSD name>     while a program holds files open on the disk's volume
//   opened                what `open` opened, one JSON string a line
//   root                  link to the host's root folder
//   administrator         the administrator's password, hashed (PasswordHash)
//   sudo                  what `sudo` was asked to run, one JSON array a line
//
// Mounting and unmounting rename a link between the two folders, which is
// atomic, so the host and any number of tools may act at the same time.
class SimulatedToolState {
public:
    static constexpr const char* kEnvironmentVariable = "STELVANE_HOST_STATE";

    // Creates the folder and its parts when missing.
    explicit SimulatedToolState(std::filesystem::path folder);
    // For a tool: the state named by STELVANE_HOST_STATE; absent, after an
    // error line on standard error, when it names no folder.
    static std::optional<SimulatedToolState> forTool(const std::string& toolName);

    // Puts the stand-in tools (the application's "simulated-tools" folder)
    // first on PATH and names this folder to every child started afterwards.
    // Call at start-up, before other threads run.
    void exportToChildren() const;

    const std::filesystem::path& folder() const { return folder_; }

    // The host side: a camera's disk with its volume appears or leaves.
    void attach(const std::string& bsdName, const std::filesystem::path& volume, bool mounted = true);
    void detach(const std::string& bsdName);
    std::optional<std::filesystem::path> mountedVolume(const std::string& bsdName) const;

    // The tools' side. A disk given as "/dev/disk4s1" or "disk4s1"; the answer
    // is the volume's folder, absent for a disk that is not attached.
    std::optional<std::filesystem::path> mount(const std::string& disk) const;
    std::optional<std::filesystem::path> unmount(const std::string& disk) const;
    // A disk in use does not unmount.
    void setInUse(const std::string& bsdName, bool inUse) const;
    bool isInUse(const std::string& disk) const;
    void recordOpened(const std::string& target) const;
    std::vector<std::string> opened() const;

    // The host's root folder, under which the tools find the absolute paths
    // of the simulated Mac; absent until the host has named it.
    void setRoot(const std::filesystem::path& root) const;
    std::optional<std::filesystem::path> root() const;

    // The administrator's password as the authorisation window and `sudo`
    // check it; no password matches until one is set.
    void setAdministratorPassword(std::string_view password) const;
    bool isAdministratorPassword(std::string_view password) const;

    // The argument vectors `sudo` was given (the password is never among them).
    void recordSudo(const std::vector<std::string>& arguments) const;
    std::vector<std::vector<std::string>> sudoRuns() const;

private:
    std::optional<std::filesystem::path> move(const std::string& disk, const char* from, const char* to) const;

    std::filesystem::path folder_;
};
