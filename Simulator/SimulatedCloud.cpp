/*
 * Runs an HTTP server on its own thread that answers version queries, hands out download links and
 * serves the files behind them. A client asks for a model's version and path, sends that path back
 * to get a URL with an MD5 checksum, then fetches the URL. The answers derive from newestVersion()
 * and file(), so version, checksum and contents follow one source. The handlers share the token
 * and the given versions without a lock, which holds because both are const.
 */
#include "Simulator/SimulatedCloud.h"

#include "Platform/Network/MD5.h"
#include "Simulator/CameraFlasher.h"
#include "Simulator/CameraProfile.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

using JSON = nlohmann::json;

namespace {

constexpr const char* kFirmwareFolder = "StelvaneBody/BINFiles/";
// The second image one model takes.
constexpr const char* kExtraModel = "KV7452";
constexpr const char* kExtraFile = "QX51207B.bin";
// The release-notes document, asked for as this target.
constexpr const char* kReleaseNotesTarget = "releasenote";
constexpr const char* kReleaseNotesPath = "StelvaneBody/ReleaseNote.json";
constexpr const char* kReleaseNotesFile = "ReleaseNote.json";

// What reaches a file name: letters and digits only.
bool isModelName(const std::string& text) {
    // The text becomes part of a profile's path, so separators and dots must not get through. The
    // cast to unsigned char in the lambda's parameter matters: isalnum is undefined for negative
    // char values.
    return !text.empty() && text.size() <= 32 &&
           std::ranges::all_of(text, [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A missing field and one that is not a string both come back as empty text, so callers need no
// type checks of their own.
std::string textOf(const JSON& body, const char* name) {
    const auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : "";
}

void answerJSON(httplib::Response& response, const JSON& body, int status = 200) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

}  // namespace

// Keeps httplib out of the header. The constructor returns once the server accepts requests, and
// the destructor returns once its thread has ended; the handlers use the cloud by reference, so it
// must outlive this object.
struct SimulatedCloud::Server {
    explicit Server(SimulatedCloud& cloud) : cloud(cloud) {
        server.Post("/v1/api/get/version", [this](const auto& request, auto& response) {
            // With exceptions turned off, a malformed body parses to a discarded value that is not
            // an object, which version() and link() answer with 400.
            if (authorized(request, response)) version(JSON::parse(request.body, nullptr, false), response);
        });
        server.Post("/v1/api/generateLink", [this](const auto& request, auto& response) {
            if (authorized(request, response)) link(JSON::parse(request.body, nullptr, false), response);
        });
        // Neither group matches a slash, so the model and the name are one path segment each.
        server.Get(R"(/files/([A-Za-z0-9]+)/([A-Za-z0-9.]+))", [this](const auto& request, auto& response) {
            download(request.matches[1].str(), request.matches[2].str(), response);
        });
        // Binding here, before the thread starts, lets the system pick a free port and makes it
        // known to endpoint() without waiting for the loop.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop() before the loop runs would be lost.
        while (!server.is_running()) std::this_thread::yield();
    }
    ~Server() {
        // Makes listen_after_bind() return; without it the join below would wait forever.
        server.stop();
        thread.join();
    }

    bool authorized(const httplib::Request& request, httplib::Response& response) const {
        if (request.get_header_value("Authorization") == cloud.token_) return true;
        answerJSON(response, {{"code", 401}, {"message", "unauthorized"}}, 401);
        return false;
    }

    // A model without a version gets an answer without one: it is up to date.
    void version(const JSON& body, httplib::Response& response) const {
        if (!body.is_object()) return answerJSON(response, {{"code", 400}, {"message", "not JSON"}}, 400);
        const std::string target = textOf(body, "target");
        if (target == kReleaseNotesTarget) return releaseNotesVersion(response);
        const bool firmware = textOf(body, "tag") == "firmware";
        // Target "KV7452" with the tag "firmware" gets the path
        // "StelvaneBody/BINFiles/FWKV7452.bin", which link() takes apart again. With another tag
        // the target itself comes back as the path, and no version is added.
        JSON result{{"target", target}, {"path", firmware ? kFirmwareFolder + ("FW" + target + ".bin") : target}};
        if (const auto newest = cloud.newestVersion(target); firmware && newest) result["version"] = *newest;
        answerJSON(response, {{"code", 200}, {"result", result}});
    }

    void releaseNotesVersion(httplib::Response& response) const {
        answerJSON(response, {{"code", 200},
                              {"result",
                               {{"target", kReleaseNotesTarget},
                                {"path", kReleaseNotesPath},
                                {"checksum", MD5::hexDigest(cloud.releaseNotes())}}}});
    }

    void link(const JSON& body, httplib::Response& response) const {
        if (!body.is_object()) return answerJSON(response, {{"code", 400}, {"message", "not JSON"}}, 400);
        const std::string target = textOf(body, "target");
        const std::string path = textOf(body, "path");
        // Reduces the path from version() to the bare name that file() knows:
        // "StelvaneBody/BINFiles/FWKV7452.bin" becomes "FWKV7452.bin".
        const std::string name = path == kReleaseNotesPath              ? kReleaseNotesFile
                                 : path.starts_with(kFirmwareFolder) ? path.substr(std::strlen(kFirmwareFolder))
                                                                     : "";
        const auto contents = cloud.file(target, name);
        // The HTTP status stays 200 here and the 404 stands in the body's code, while download()
        // answers with a real 404 status.
        if (!contents) return answerJSON(response, {{"code", 404}, {"message", "no such file"}});
        // The URL has the form of the download route, and both go through file(), so the checksum
        // is taken over what the download sends. Target and name need no escaping, because file()
        // has already matched them.
        answerJSON(response, {{"code", 200},
                              {"result",
                               {{"url", cloud.endpoint() + "/files/" + target + "/" + name},
                                {"checksum", MD5::hexDigest(*contents)}}}});
    }

    void download(const std::string& model, const std::string& name, httplib::Response& response) const {
        const auto contents = cloud.file(model, name);
        if (!contents) {
            response.status = 404;
            return;
        }
        response.set_content(*contents, "application/octet-stream");
    }

    SimulatedCloud& cloud;
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// The server is the last member: it starts after the token and versions are set, and it is
// destroyed first, so its thread never sees them gone. Keep that order in the header.
SimulatedCloud::SimulatedCloud(std::string token, std::map<std::string, std::string> newestVersions)
    : token_(std::move(token)), newestVersions_(std::move(newestVersions)), server_(std::make_unique<Server>(*this)) {}

// Defined here because the unique_ptr needs the complete Server type to delete it.
SimulatedCloud::~SimulatedCloud() = default;

std::string SimulatedCloud::endpoint() const { return "http://127.0.0.1:" + std::to_string(server_->port); }

std::optional<std::string> SimulatedCloud::newestVersion(const std::string& model) const {
    // Comes before the lookup of given versions too, so a version given for a name with other
    // characters is not offered.
    if (!isModelName(model)) return std::nullopt;
    if (const auto given = newestVersions_.find(model); given != newestVersions_.end()) return given->second;
    std::error_code error;
    // The error_code form turns a file system failure into "no such profile" instead of an
    // exception.
    if (!std::filesystem::is_regular_file(CameraProfile::folder() / (model + ".json"), error)) return std::nullopt;
    try {
        return CameraProfile::named(model).firmware;
    } catch (const std::exception&) {
        return std::nullopt;  // a profile that cannot be read offers nothing
    }
}

std::optional<std::string> SimulatedCloud::file(const std::string& model, const std::string& name) const {
    // The release notes act as a model of their own here, with a single file and no version.
    if (model == kReleaseNotesTarget) return name == kReleaseNotesFile ? std::optional(releaseNotes()) : std::nullopt;
    const auto newest = newestVersion(model);
    if (!newest) return std::nullopt;
    if (name == "FW" + model + ".bin") return CameraFlasher::image(model, *newest);
    if (model == kExtraModel && name == kExtraFile) return std::string(kExtraFile) + " " + *newest + "\n";
    return std::nullopt;
}

std::vector<std::string> SimulatedCloud::models() const {
    // The set lists a model once even when it has both a profile and a given version, and it sorts
    // the names.
    std::set<std::string> models;
    for (const auto& name : CameraProfile::names())
        if (isModelName(name)) models.insert(name);
    for (const auto& given : newestVersions_) models.insert(given.first);
    return {models.begin(), models.end()};
}

// Each model's newest release and, where its profile's camera runs an older
// one, that release under it.
std::string SimulatedCloud::releaseNotes() const {
    const auto entry = [](const std::string& model, const std::string& version, const char* date) {
        return JSON{{"version", version},
                    {"date", date},
                    {"note", {{"en-US", {"Firmware " + version + " for the " + model + "."}}}}};
    };
    // Made an object up front, so that with no models the document holds an empty object rather
    // than null.
    JSON byModel = JSON::object();
    for (const auto& model : models()) {
        const auto newest = newestVersion(model);
        // Drops given names that newestVersion() refuses, which models() passes on unchecked, and
        // profiles that cannot be read.
        if (!newest) continue;
        JSON entries = JSON::array({entry(model, *newest, "2026/11/30")});
        // Without a given version the newest one is the profile's own, so there is no older
        // release to look for.
        if (const auto given = newestVersions_.find(model); given != newestVersions_.end()) {
            try {
                const std::string shipped = CameraProfile::named(model).firmware;
                // Given "2.0" over a profile with "1.5", the model lists 2.0 and then 1.5; given
                // "1.5", it lists that release once.
                if (shipped != *newest) entries.push_back(entry(model, shipped, "2026/05/04"));
            } catch (const std::exception&) {
                // a model without a readable profile has only its newest release
            }
        }
        byModel[model] = entries;
    }
    return JSON{{"StelvaneBody", byModel}}.dump(2);
}
