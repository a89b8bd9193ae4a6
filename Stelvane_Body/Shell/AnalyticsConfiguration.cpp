#include "Stelvane_Body/Shell/AnalyticsConfiguration.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace {

struct Setting {
    const char* name;
    const char* variable;
    std::string AnalyticsConfiguration::*member;
};

constexpr Setting settings[] = {
    {"analyticsHost", "STELVANE_ANALYTICS_HOST", &AnalyticsConfiguration::host},
    {"analyticsMeasurementId", "STELVANE_ANALYTICS_MEASUREMENT_ID", &AnalyticsConfiguration::measurementId},
    {"analyticsApiSecret", "STELVANE_ANALYTICS_API_SECRET", &AnalyticsConfiguration::apiSecret},
};

std::mutex sharedMutex;

std::optional<AnalyticsConfiguration>& sharedConfiguration() {
    static std::optional<AnalyticsConfiguration> configuration;
    return configuration;
}

// Letters, digits and "-._~" (and `extra`) stand for themselves in an address.
bool isPlain(const std::string& text, std::string_view extra = "") {
    if (text.empty()) return false;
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
    if (settingsFile && FileManager::defaultManager().fileExists(*settingsFile)) configuration.readFile(*settingsFile);
    configuration.readEnvironment();
    return configuration;
}

std::optional<URL> AnalyticsConfiguration::collectURL() const {
    if (!isPlain(host, ":[]") || !isPlain(measurementId) || !isPlain(apiSecret)) return std::nullopt;
    const std::string address = host + "/mp/collect?measurement_id=G-" + measurementId + "&api_secret=" + apiSecret;
    auto url = URL::parse("https://" + address);
    if (url && url->isLoopback()) return URL::parse("http://" + address);
    return url;
}

void AnalyticsConfiguration::readFile(const std::filesystem::path& file) {
    std::string text;
    try {
        text = FileManager::defaultManager().contents(file);
    } catch (const std::exception& error) {
        Log::line(std::string("[AnalyticsConfiguration] settings file not read: ") + error.what());
        return;
    }
    // Parse quietly: the parser's message would quote the text, the secret perhaps.
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (!json.is_object()) return;  // AppConfiguration says so when it reads the same file
    for (const Setting& setting : settings) {
        auto it = json.find(setting.name);
        if (it == json.end()) continue;
        if (it->is_string()) this->*setting.member = it->get<std::string>();
        else Log::line(std::string("[AnalyticsConfiguration] ") + setting.name + " is not a text; ignored");
    }
}

void AnalyticsConfiguration::readEnvironment() {
    for (const Setting& setting : settings) {
        if (const char* value = std::getenv(setting.variable)) this->*setting.member = value;
    }
}
