#pragma once

#include "Platform/AVFoundation/AVCaptureTypes.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The application's command line for the simulated host it runs on here:
// the cameras plugged in at start, the state of the camera driver, the
// host's root folder, its administrator's password and the capture its user
// has refused. What it does not know (Qt's own options) is left for the
// application.
struct SimulatedHostOptions {
    enum class Driver { loaded, notLoaded, notInstalled };

    struct Camera {
        std::string profile;  // a file of Simulator/profiles
        bool locked = false;
        bool encrypted = false;
        bool cardError = false;
        bool charger = false;  // its charger attached

        // "PROFILE" followed by "+STATE" parts; throws std::invalid_argument
        // for an unknown profile or state.
        static Camera parse(const std::string& text);
        // The states given, by their names.
        std::vector<std::string> states() const;

        bool operator==(const Camera&) const = default;
    };

    struct CaptureMedium {
        const char* name;  // as a person names it on the command line
        const AVMediaType& mediaType;
    };
    static constexpr CaptureMedium kCaptureMedia[] = {{"video", AVMediaTypeVideo}, {"audio", AVMediaTypeAudio}};

    static constexpr const char* kDefaultProfile = "KV7488";
    static constexpr const char* kAdministrator = "admin";
    // --newer-firmware: the default camera's firmware with its second number raised.
    static std::string newerFirmware(const std::string& version);

    std::vector<Camera> cameras{{kDefaultProfile}};
    Driver driver = Driver::loaded;
    std::optional<std::filesystem::path> root;  // none: a fresh temporary folder
    std::string administratorPassword = "stelvane";
    // The simulated cloud the application talks to, and the newest firmware
    // it offers for a model (by default the model's profile's own).
    bool cloud = false;
    std::map<std::string, std::string> cloudFirmware;
    // The media types whose capture the user has refused the application.
    std::set<AVMediaType> refusedCapture;
    bool help = false;
    std::vector<std::string> applicationArguments;

    // Throws std::invalid_argument saying what is wrong, also when a camera's
    // profile, or for --help the profiles folder, cannot be read.
    static SimulatedHostOptions parse(const std::vector<std::string>& arguments);
    // Throws std::invalid_argument when the profiles folder cannot be listed.
    static std::string usage(const std::string& program);
};
