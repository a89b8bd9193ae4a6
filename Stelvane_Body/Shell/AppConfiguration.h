#pragma once

#include "Platform/Network/URL.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The application's own settings. Each has a built-in value; the file
// AppConfiguration.json in the application's folder of the user's
// configuration folder may set any of them (a JSON object of texts under the
// names below), and the environment wins over both:
//
//     cloudServiceEndpoint    STELVANE_CLOUD_SERVICE_ENDPOINT
//     cloudServiceToken       STELVANE_CLOUD_SERVICE_TOKEN
//     makerWebSite            STELVANE_MAKER_WEB_SITE
//     makerHelpSite           STELVANE_MAKER_HELP_SITE
//     factoryDefaultPassword  STELVANE_FACTORY_DEFAULT_PASSWORD
//
// The token and the password are secrets: nothing here writes them anywhere.
class AppConfiguration {
public:
    // The process's settings, loaded on first use.
    static const AppConfiguration& shared();
    // The file (when there is one), then the environment, over the built-in values.
    static AppConfiguration load();
    static AppConfiguration load(const std::optional<std::filesystem::path>& settingsFile);
    // Absent when the user has no configuration folder.
    static std::optional<std::filesystem::path> settingsFile();
    // What the application's folders are named after: its bundle identifier,
    // or "com.Velmora.StelvaneBodyTrevAllo" when the bundle has none.
    static std::string applicationIdentifier();
    // The application's folder of the user's data folder, named after that
    // identifier; absent when the user has no data folder.
    static std::optional<std::filesystem::path> applicationSupportFolder();

    // The address of a path of the cloud service, when it may carry the token:
    // https, or plain http to this machine (the test services). Absent otherwise.
    std::optional<URL> cloudServiceURL(std::string_view path) const;
    // https, or plain http to this machine: what a token or a download may travel over.
    static bool isTrustedTransport(const URL& url);

    std::string cloudServiceEndpoint = "https://cloud.velmora.example";
    std::string cloudServiceToken = "k-plumtive-gateway";
    std::string makerWebSite = "https://www.velmora.example";
    std::string makerHelpSite = "https://help.velmora.example";
    std::string factoryDefaultPassword = "90817263";
};
