/*
 * Loads the application's settings and names its folders. load starts from the default values and
 * has SettingsFile::apply fill in the fields of the table. AnalyticsConfiguration reads the file
 * named by settingsFile too, so a change of that path moves the settings of both.
 */
#include "Stelvane_Body/Shell/AppConfiguration.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Stelvane_Body/Shell/SettingsFile.h"

namespace {

constexpr SettingsFile::Field<AppConfiguration> fields[] = {
    {"cloudServiceEndpoint", "STELVANE_CLOUD_SERVICE_ENDPOINT", &AppConfiguration::cloudServiceEndpoint},
    {"cloudServiceToken", "STELVANE_CLOUD_SERVICE_TOKEN", &AppConfiguration::cloudServiceToken},
    {"makerWebSite", "STELVANE_MAKER_WEB_SITE", &AppConfiguration::makerWebSite},
    {"makerHelpSite", "STELVANE_MAKER_HELP_SITE", &AppConfiguration::makerHelpSite},
    {"factoryDefaultPassword", "STELVANE_FACTORY_DEFAULT_PASSWORD", &AppConfiguration::factoryDefaultPassword},
};

}  // namespace

const AppConfiguration& AppConfiguration::shared() {
    // Loaded on the first call and constant from then on, so later edits of the file are not seen.
    // C++ runs this initialisation once even if several threads arrive together, so no mutex is
    // needed.
    static const AppConfiguration configuration = load();
    return configuration;
}

AppConfiguration AppConfiguration::load() { return load(settingsFile()); }

AppConfiguration AppConfiguration::load(const std::optional<std::filesystem::path>& settingsFile) {
    AppConfiguration configuration;
    SettingsFile::apply(configuration, fields, settingsFile, "AppConfiguration");
    return configuration;
}

std::optional<std::filesystem::path> AppConfiguration::settingsFile() {
    auto folders = FileManager::defaultManager().urls(SearchPathDirectory::configurationDirectory);
    // With no configuration folder there is no path, and load is then given no file.
    if (folders.empty()) return std::nullopt;
    return folders.front() / applicationIdentifier() / "AppConfiguration.json";
}

// Names the subfolder for both the settings file and the support folder, so another identifier
// makes both look elsewhere. The fixed one is used when the bundle has none.
std::string AppConfiguration::applicationIdentifier() {
    return Bundle::main()->identifier().value_or("com.Velmora.StelvaneBodyTrevAllo");
}

std::optional<std::filesystem::path> AppConfiguration::applicationSupportFolder() {
    auto folders = FileManager::defaultManager().urls(SearchPathDirectory::applicationSupportDirectory);
    if (folders.empty()) return std::nullopt;
    return folders.front() / applicationIdentifier();
}

std::optional<URL> AppConfiguration::cloudServiceURL(std::string_view path) const {
    // The path is appended as it stands, so the slash between the two must come from one of them.
    auto url = URL::parse(cloudServiceEndpoint + std::string(path));
    if (!url || !isTrustedTransport(*url)) return std::nullopt;
    return url;
}

bool AppConfiguration::isTrustedTransport(const URL& url) {
    // Plain http passes only for this machine; a scheme other than http and https is refused.
    return url.scheme() == "https" || (url.scheme() == "http" && url.isLoopback());
}
