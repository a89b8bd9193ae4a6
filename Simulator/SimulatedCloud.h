#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The maker's cloud service as the simulated Mac offers it on 127.0.0.1: the
// newest firmware version of every model, a link to its image (with the
// image's MD5) and the image itself, one a simulated camera flashes; and the
// release-notes document of those versions. A model's
// newest version is the one given for it, else the firmware of the camera
// profile named after it; a model with neither has no version and no image.
// A request without the token is refused with 401.
class SimulatedCloud {
public:
    static constexpr const char* kEndpointVariable = "STELVANE_CLOUD_SERVICE_ENDPOINT";
    static constexpr const char* kTokenVariable = "STELVANE_CLOUD_SERVICE_TOKEN";

    // Model -> version, over the profiles' own.
    SimulatedCloud(std::string token, std::map<std::string, std::string> newestVersions);
    ~SimulatedCloud();
    SimulatedCloud(const SimulatedCloud&) = delete;
    SimulatedCloud& operator=(const SimulatedCloud&) = delete;

    std::string endpoint() const;  // "http://127.0.0.1:<port>"
    std::optional<std::string> newestVersion(const std::string& model) const;
    // The versions given over the profiles' own.
    const std::map<std::string, std::string>& newestVersions() const { return newestVersions_; }
    // The file of a model that the cloud's links lead to; absent when it has none.
    std::optional<std::string> file(const std::string& model, const std::string& name) const;

    // The release-notes document: every model's newest release.
    std::string releaseNotes() const;

    struct Server;

private:
    // The models of the profiles and those given a version.
    std::vector<std::string> models() const;

    const std::string token_;
    const std::map<std::string, std::string> newestVersions_;
    std::unique_ptr<Server> server_;
};
