#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A model's firmware as the cloud client fetched it: the folder it lies in,
// the main image and, for a model that has one, the second file that goes
// onto the camera beside it.
struct FirmwareImage {
    std::filesystem::path folder;
    std::string fileName;
    std::optional<std::string> extraFileName;

    std::filesystem::path path() const { return folder / fileName; }
};
