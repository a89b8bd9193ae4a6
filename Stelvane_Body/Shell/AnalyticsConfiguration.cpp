/*
 * Loads the analytics settings and turns them into the address that events are posted to. shared
 * loads them on the first call and hands out copies, so a later setShared does not alter a
 * configuration a caller already holds.
 */
#include "Stelvane_Body/Shell/AnalyticsConfiguration.h"

#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Stelvane_Body/Shell/SettingsFile.h"

#include <cctype>
#include <mutex>
#include <string_view>

namespace {

constexpr SettingsFile::Field<AnalyticsConfiguration> settings[] = {
    {"analyticsHost", "STELVANE_ANALYTICS_HOST", &AnalyticsConfiguration::host},
    {"analyticsMeasurementId", "STELVANE_ANALYTICS_MEASUREMENT_ID", &AnalyticsConfiguration::measurementId},
    {"analyticsApiSecret", "STELVANE_ANALYTICS_API_SECRET", &AnalyticsConfiguration::apiSecret},
};

std::mutex sharedMutex;

// Takes no lock itself: callers must hold sharedMutex for as long as they use the reference.
std::optional<AnalyticsConfiguration>& sharedConfiguration() {
    static std::optional<AnalyticsConfiguration> configuration;
    return configuration;
}

// Letters, digits and "-._~" (and `extra`) stand for themselves in an address.
bool isPlain(const std::string& text, std::string_view extra = "") {
    // Makes an unset id or secret fail the check, so collectURL returns nothing.
    if (text.empty()) return false;
    // unsigned char matters, because isalnum is undefined for the negative values that non-ASCII
    // bytes can have as plain char.
    for (const unsigned char c : text) {
        if (!std::isalnum(c) && std::string_view("-._~").find(c) == std::string_view::npos &&
            extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

AnalyticsConfiguration AnalyticsConfiguration::shared() {
    std::lock_guard lock(sharedMutex);
    auto& configuration = sharedConfiguration();
    if (!configuration) configuration = load(AppConfiguration::settingsFile());
    return *configuration;
}

void AnalyticsConfiguration::setShared(AnalyticsConfiguration configuration) {
    std::lock_guard lock(sharedMutex);
    sharedConfiguration() = std::move(configuration);
}

AnalyticsConfiguration AnalyticsConfiguration::load(const std::optional<std::filesystem::path>& settingsFile) {
    AnalyticsConfiguration configuration;
    SettingsFile::apply(configuration, settings, settingsFile, "AnalyticsConfiguration");
    return configuration;
}

std::optional<URL> AnalyticsConfiguration::collectURL() const {
    // The host may also hold a port or a bracketed IPv6 literal. Characters such as '/', '?' and
    // '&' fail in all three values, so none of them can add to the path or the query.
    if (!isPlain(host, ":[]") || !isPlain(measurementId) || !isPlain(apiSecret)) return std::nullopt;
    const std::string address = host + "/mp/collect?measurement_id=G-" + measurementId + "&api_secret=" + apiSecret;
    // Parsed as https first, so that isLoopback can judge the host; only then is http chosen.
    auto url = URL::parse("https://" + address);
    if (url && url->isLoopback()) return URL::parse("http://" + address);
    return url;
}
