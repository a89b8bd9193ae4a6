#pragma once

#include "CameraProtocol/EnumSettings.h"
#include "Simulator/VirtualCamera.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one camera is: its identity, what its firmware answers, and the values
// it holds. Profiles are JSON files in Simulator/profiles, one object each:
//
//   "model", "firmware", "uid"   texts; the model and firmware choose the set
//                                the firmware speaks (FirmwareGenerations)
//   "commandSet"                 optional: the set it speaks where that choice
//                                names none (QXREMV below 1.0.00)
//   "serial"                     optional USB serial; the uid by default
//   "information"                optional: its information text in place of
//                                model-firmware-0-uid
//   "firmwareLengthDigit"        optional: the old-firmware version answer
//                                starts with a digit giving its length - 1
//   "label"                      its user label ("" for none)
//   "locked", "encrypted", "cardError"   optional Booleans, false by default
//   "settings"                   the settings it has, by EnumSettings name: an
//                                option position; TIME_ZONE an offset text
//                                such as "+08:00"; TIME_LAPSE the word, a number
//                                or a "0x" text. A setting it lacks answers 0xFF.
//   "volumeFolders"              optional folders its volume ships with
//   "volume"                     optional {"capacity": bytes, "free": bytes}
//                                of its card; 32 GB with 20 GiB free by default
//
// Other keys (what the application should make of the camera, for tests) are
// kept in `document`.
struct CameraProfile {
    std::string name;  // the file's stem
    std::string model;
    std::string firmware;
    std::string uid;
    std::optional<std::string> commandSet;
    std::string serial;
    std::optional<std::string> information;
    bool firmwareLengthDigit = false;
    std::string label;
    bool locked = false;
    bool encrypted = false;
    bool cardError = false;
    std::map<EnumSettings, std::int64_t> settings;  // all but TIME_ZONE
    std::optional<std::string> timeZone;
    std::vector<std::string> volumeFolders;
    std::int64_t volumeCapacityBytes = VirtualCamera::kDefaultVolumeCapacityBytes;
    std::int64_t volumeFreeBytes = VirtualCamera::kDefaultVolumeFreeBytes;
    nlohmann::json document;

    // Throws std::runtime_error naming the profile and what is wrong with it.
    static CameraProfile fromJSON(const std::string& name, const nlohmann::json& document);
    static CameraProfile load(const std::filesystem::path& file);
    // The profiles folder: $STELVANE_CAMERA_PROFILES, else the source tree's.
    static std::filesystem::path folder();
    static CameraProfile named(const std::string& name);
    // The names of the folder's profiles, sorted.
    static std::vector<std::string> names();
    // Every profile of the folder, by name.
    static std::vector<CameraProfile> all();

    // The set the firmware speaks.
    std::string commandSetName() const;
    std::string informationText() const;
    VirtualCamera::Identity identity() const;

    // Whether the camera takes the value for the setting: one of its option
    // positions, or for TIME_LAPSE a schedule word (or the word for none).
    bool isOption(EnumSettings setting, std::int64_t value) const;
    // An offset text of one of the camera's time zones, such as "+05:45".
    static bool isTimeZone(std::string_view offset);

    // What is inconsistent: an unknown model, a set the tables lack, a value
    // outside its setting's options, a label its set cannot carry, a serial
    // the host cannot report. Empty for a sound profile.
    std::vector<std::string> problems() const;
};
