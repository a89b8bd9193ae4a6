/*
 * Estimates how many seconds of recording still fit on a camera's volume. storageState gathers the
 * free bytes, the settings and, for some models, the camera's own report; seconds then has rule
 * pick a reserve and a size for the model. Failure shows in two ways: storageState returns nothing
 * when the volume, its capacity or a needed report cannot be read, while an unknown model or
 * resolution gives 0 seconds next to valid free bytes.
 */
#include "Stelvane_Body/Status/RemainingRecordingTime.h"

#include "Platform/Foundation/NSURL.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/StatusModel.h"
#include "Stelvane_Body/Status/DecimalNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {

using Settings = RemainingRecordingTime::Settings;
using Reported = RemainingRecordingTime::Reported;

// The length of recording that one size in the tables stands for: seconds divides by the size and
// multiplies by this.
constexpr double kRecordingSeconds = 180;
constexpr double kBufferReserve = 600;
constexpr double kLargeReserve = 2300;

// What a table gives: reserve and size in MB, or no recording time at all.
struct Rule {
    double reserve = 0;
    double size = 0;
};
using Answer = std::optional<Rule>;

double max0(double x) { return x >= 0 ? x : 0; }

template <std::size_t N>
std::optional<double> byResolution(const std::array<double, N>& table, std::int64_t resolution) {
    // The resolution comes from the camera's record, so it is checked before it serves as an
    // index.
    if (resolution < 0 || resolution >= static_cast<std::int64_t>(N)) return std::nullopt;
    return table[static_cast<std::size_t>(resolution)];
}

bool isOneOf(std::string_view model, std::initializer_list<std::string_view> names) {
    return std::ranges::find(names, model) != names.end();
}

// The fixed reserve of 600 MB, with two resolutions.
Answer fixedReserve(std::array<double, 2> sizes, const std::optional<Settings>& settings) {
    // Without settings, resolution 0 is assumed.
    const auto size = byResolution(sizes, settings ? settings->RESOLUTION : 0);
    if (!size) return std::nullopt;
    return Rule{kBufferReserve, *size};
}

// The reserve by recording mode and resolution.
template <std::size_t N>
Answer byModeAndResolution(const std::array<double, N>& reserves, const std::array<double, N>& sizes,
                           const std::optional<Settings>& settings) {
    // Without settings, the large reserve and the first size stand in.
    if (!settings) return Rule{kLargeReserve, sizes[0]};
    const auto size = byResolution(sizes, settings->RESOLUTION);
    if (!size) return std::nullopt;
    if (settings->RECORDINGMODE != 0) return Rule{kBufferReserve, *size};
    // The reserve lookup cannot come back empty: both tables have N entries, and the size lookup
    // has already accepted this resolution.
    return Rule{*byResolution(reserves, settings->RESOLUTION), *size};
}

Answer kv742x(const std::optional<Settings>& settings, Reported reported) {
    constexpr std::array<double, 5> sizes{346, 214, 153, 82.7, 78};
    // A reported size other than 0 settles both values, even with a reserve of 0, and the settings
    // are not consulted.
    if (reported.size != 0) return Rule{reported.reserve, reported.size};
    if (!settings) return Rule{0, sizes[0]};
    const auto size = byResolution(sizes, settings->RESOLUTION);
    if (!size) return std::nullopt;
    return Rule{settings->RECORDINGMODE != 0 ? kBufferReserve : 0, *size};
}

// Models that report both values, with the tables standing in for what they do not report.
struct ReportingModel {
    // Only a view: the tables passed in are namespace-scope arrays, so they outlast the call.
    std::span<const double> sizes;
    std::int64_t smallReserveFrom;  // the resolution from which REC 0 keeps the small reserve
    double smallReserve;
    bool bufferKeepsReported;  // REC not 0 takes R (also 0) instead of 600
};

// Reserve and size are settled separately, so a camera may report one and take the other from the
// tables. For a KV7488 with recording mode 0, resolution 3 and nothing reported, this gives 1300
// and 84; at resolution 0 it gives 2300 and 252.
Answer reporting(const ReportingModel& model, const std::optional<Settings>& settings, Reported reported) {
    // A reported 0 counts as not reported.
    const auto reported0 = [&](double table) { return reported.reserve != 0 ? reported.reserve : table; };
    double reserve = 0;
    if (!settings) reserve = reported0(kLargeReserve);
    else if (settings->RECORDINGMODE != 0) reserve = model.bufferKeepsReported ? reported.reserve : kBufferReserve;
    else reserve = reported0(settings->RESOLUTION >= model.smallReserveFrom && settings->RESOLUTION < 
                                         static_cast<std::int64_t>(model.sizes.size())
                                     ? model.smallReserve
                                     : kLargeReserve);
    if (reported.size != 0) return Rule{reserve, reported.size};
    if (!settings) return Rule{reserve, model.sizes[0]};
    const std::int64_t resolution = settings->RESOLUTION;
    if (resolution < 0 || resolution >= static_cast<std::int64_t>(model.sizes.size())) return std::nullopt;
    return Rule{reserve, model.sizes[static_cast<std::size_t>(resolution)]};
}

constexpr std::array<double, 5> kKV7488Sizes{252, 252, 252, 84, 32};
constexpr std::array<double, 4> kKV7434Sizes{252, 252, 84, 32};
constexpr std::array<double, 4> kKV7454Sizes{252, 252, 219, 86.2};

Answer rule(std::string_view model, const std::optional<Settings>& settings, Reported reported) {
    if (model == "QXRAL") return fixedReserve({282, 167}, settings);
    if (model == "QXRALW") return fixedReserve({260, 145}, settings);
    if (model == "QXRDU") return fixedReserve({273.7, 158.7}, settings);
    if (model == "QXRIS") return fixedReserve({355, 181}, settings);
    constexpr std::array<double, 3> threeReserves{kLargeReserve, 1800, 1300};
    if (model == "QXREMV") return byModeAndResolution(threeReserves, {181, 150, 78}, settings);
    if (isOneOf(model, {"QXRKEV", "KV7472", "KV7476"}))
        return byModeAndResolution(threeReserves, {171, 150, 78}, settings);
    if (isOneOf(model, {"KV7482", "KV7486"}))
        return byModeAndResolution<5>({kLargeReserve, kLargeReserve, 1800, 1800, 1300}, {219, 219, 156, 86.2, 78},
                                      settings);
    if (isOneOf(model, {"KV7426", "KV7428", "KV7429"})) return kv742x(settings, reported);
    if (isOneOf(model, {"KV7488", "KV7489"})) return reporting({kKV7488Sizes, 3, 1300, false}, settings, reported);
    if (model == "KV7434") return reporting({kKV7434Sizes, 2, 1300, false}, settings, reported);
    if (isOneOf(model, {"KV7454", "KV7452"})) return reporting({kKV7454Sizes, 2, 1800, true}, settings, reported);
    return std::nullopt;
}

std::optional<Settings> recordingSettingsOf(const StatusModel& camera) {
    return readFields(*camera.parameters(), [](const DiskDriver_Parameter& record) -> std::optional<Settings> {
        if (!record.DeviceParam) return std::nullopt;
        return Settings{record.DeviceParam->RESOLUTION, record.DeviceParam->RECORDINGMODE};
    });
}

}  // namespace

bool RemainingRecordingTime::reportsReservedSpace(std::string_view model, std::optional<std::int64_t> firmwareNumber) {
    // An unknown firmware number meets no threshold, so such a camera is not asked for its report.
    const auto atLeast = [&](std::int64_t threshold) { return firmwareNumber && *firmwareNumber >= threshold; };
    if (model == "KV7429") return true;
    if (model == "KV7428") return atLeast(10009);
    if (model == "KV7488") return atLeast(10501);
    if (model == "KV7434") return atLeast(10301);
    if (isOneOf(model, {"KV7454", "KV7452"})) return atLeast(900);
    return false;
}

RemainingRecordingTime::Reported RemainingRecordingTime::reported(const std::vector<std::string>& parts) {
    if (parts.size() != 2) return {};
    // Each part falls back to 0 on its own: "1300" and "x" give 1300 and 0. The rules treat a 0
    // size as missing and use the table.
    return {decimalNumber(parts[0]).value_or(0), decimalNumber(parts[1]).value_or(0)};
}

double RemainingRecordingTime::seconds(std::string_view model, const std::optional<Settings>& settings,
                                       double capacity, Reported reported) {
    const Answer answer = rule(model, settings, reported);
    if (!answer) return 0;
    // A QXRIS at resolution 0 with 4150 MB free gives (4150 - 600) / 355 * 180 = 1800 seconds.
    // Free space below the reserve gives 0, not a negative time. The divisor is not 0, as the
    // tables hold no 0 and a reported one is passed over.
    const double seconds = max0(capacity - answer->reserve) / answer->size * kRecordingSeconds;
    return std::isnan(seconds) ? 0 : seconds;
}

// Converted to double before dividing, so fractions survive; 4194304000 bytes are 4000 MB.
double RemainingRecordingTime::megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / 1024 / 1024; }

std::optional<RemainingRecordingTime::StorageState> RemainingRecordingTime::storageState(
    const StatusModel& camera, const ReservedSpaceQuery& query) {
    const auto firmwareNumber =
        readFields(*camera.parameters(), [](const DiskDriver_Parameter& record) { return record.FWVersionNumber; });
    const auto volume = deviceInfoManager().volumePath(camera.serial(), 0);
    if (!volume) return std::nullopt;
    const auto url = NSURL::URLWithString(*volume);
    if (!url) return std::nullopt;
    const auto bytes = url->volumeAvailableCapacity();
    if (!bytes) return std::nullopt;
    const std::string model = camera.modelName();
    Reported reported;
    // The camera is queried only after the volume checks have passed, and only for models that
    // report; the others go on with zeros, which select the tables.
    if (reportsReservedSpace(model, firmwareNumber)) {
        const auto parts = query(camera);
        // A failed query gives up the whole state, whereas an answer with the wrong number of
        // parts only counts as nothing reported.
        if (!parts) return std::nullopt;
        reported = RemainingRecordingTime::reported(*parts);
    }
    return StorageState{*bytes, seconds(model, recordingSettingsOf(camera), megabytes(*bytes), reported)};
}
