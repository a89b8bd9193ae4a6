#include "Stelvane_Body/Shell/AppConfiguration.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

struct Field {
    const char* name;
    const char* variable;
    std::string AppConfiguration::*member;
};

constexpr Field fields[] = {
    {"cloudServiceEndpoint", "STELVANE_CLOUD_SERVICE_ENDPOINT", &AppConfiguration::cloudServiceEndpoint},
    {"cloudServiceToken", "STELVANE_CLOUD_SERVICE_TOKEN", &AppConfiguration::cloudServiceToken},
    {"makerWebSite", "STELVANE_MAKER_WEB_SITE", &AppConfiguration::makerWebSite},
    {"factoryDefaultPassword", "STELVANE_FACTORY_DEFAULT_PASSWORD", &AppConfiguration::factoryDefaultPassword},
};

void note(const std::string& text) { Log::line("[AppConfiguration] " + text); }

}  // namespace

const AppConfiguration& AppConfiguration::shared() {
    static const AppConfiguration configuration = load();
    return configuration;
}

AppConfiguration AppConfiguration::load() { return load(settingsFile()); }

AppConfiguration AppConfiguration::load(const std::optional<std::filesystem::path>& settingsFile) {
    AppConfiguration configuration;
    if (settingsFile && FileManager::defaultManager().fileExists(*settingsFile)) configuration.readFile(*settingsFile);
    configuration.readEnvironment();
    return configuration;
}

std::optional<std::filesystem::path> AppConfiguration::settingsFile() {
    auto folders = FileManager::defaultManager().urls(SearchPathDirectory::configurationDirectory);
    if (folders.empty()) return std::nullopt;
    return folders.front() / applicationIdentifier() / "AppConfiguration.json";
}

std::string AppConfiguration::applicationIdentifier() {
    return Bundle::main()->identifier().value_or("com.Velmora.StelvaneBodyTrevAllo");
}

std::optional<URL> AppConfiguration::cloudServiceURL(std::string_view path) const {
    auto url = URL::parse(cloudServiceEndpoint + std::string(path));
    if (!url) return std::nullopt;
    if (url->scheme() == "https" || (url->scheme() == "http" && url->isLoopback())) return url;
    return std::nullopt;
}

void AppConfiguration::readFile(const std::filesystem::path& file) {
    std::string text;
    try {
        text = FileManager::defaultManager().contents(file);
    } catch (const std::exception& error) {
        note(std::string("built-in values kept: ") + error.what());
        return;
    }
    // The parser's own message quotes the text it stopped at, which may be a secret.
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (!json.is_object()) {
        note("built-in values kept: " + file.string() + " is not a JSON object");
        return;
    }
    for (const Field& field : fields) {
        auto it = json.find(field.name);
        if (it == json.end()) continue;
        if (it->is_string()) {
            this->*field.member = it->get<std::string>();
        } else {
            note(std::string(field.name) + " in " + file.string() + " is not a text; ignored");
        }
    }
}

void AppConfiguration::readEnvironment() {
    for (const Field& field : fields) {
        if (const char* value = std::getenv(field.variable)) this->*field.member = value;
    }
}
