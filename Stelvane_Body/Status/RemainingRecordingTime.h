#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class StatusModel;

// How long a camera can still record: the free megabytes less the reserve
// the camera keeps, divided by the megabytes of one 180-second recording at
// its resolution. Some models and firmware report their reserve and size
// themselves; the rest come from fixed tables per model.
class RemainingRecordingTime {
public:
    RemainingRecordingTime() = delete;

    struct Settings {
        std::int64_t RESOLUTION = -1;
        std::int64_t RECORDINGMODE = -1;
    };
    // What the camera reported, in MB; 0 where it reported nothing usable.
    struct Reported {
        double reserve = 0;
        double size = 0;
    };
    // Free bytes and seconds of recording.
    using StorageState = std::pair<std::int64_t, double>;
    // The camera's reserved-space answer split at "-"; absent when it could not be read.
    using ReservedSpaceQuery = std::function<std::optional<std::vector<std::string>>(const StatusModel&)>;

    // Whether the camera is asked for its reserve and size.
    static bool reportsReservedSpace(std::string_view model, std::optional<std::int64_t> firmwareNumber);
    // Exactly two parts give both values, each 0 unless wholly a decimal number.
    static Reported reported(const std::vector<std::string>& parts);
    // Seconds for `capacity` free MB; 0 for a model outside the tables.
    static double seconds(std::string_view model, const std::optional<Settings>& settings, double capacity,
                          Reported reported);
    static double megabytes(std::int64_t bytes);

    // Absent without a mounted volume or its free capacity, or when the
    // camera's own reserve is asked for and could not be read.
    static std::optional<StorageState> storageState(const StatusModel& camera, const ReservedSpaceQuery& query);
};
