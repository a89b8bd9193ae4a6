#pragma once

#include <filesystem>
#include <functional>
#include <string>

// What the updater knows of the application it updates.
struct SPUHostBundle {
    std::string name{};         // shown in the update window
    std::string version{};      // the running version, compared with the feed's
    std::string publicEDKey{};  // base64 of the raw Ed25519 key that signs the updates
    // The folder of the installed files, which an update replaces whole;
    // empty when the program is not in a folder of its own (nothing installs).
    std::filesystem::path installationFolder{};
    std::filesystem::path dataFolder{};          // user defaults, downloads, kept archives
    std::function<void()> relaunch{};            // starts the installed version and ends this one

    std::filesystem::path userDefaultsFile() const { return dataFolder / "UserDefaults.json"; }
    std::filesystem::path updatesFolder() const { return dataFolder / "Updates"; }
};
