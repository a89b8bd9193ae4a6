/*
 * Sets up an installed program, a feed file and a web server in one temporary folder for the
 * updater's tests. The server runs on its own thread from the constructor to the destructor, so an
 * archive can be fetched as soon as it is written to the served folder. The feed is read as a
 * local file, and the archive addresses in it lead to the server. One special address answers with
 * a body that a test can hold back halfway.
 */
#include "UpdaterTestBench.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Process.h"

#include <QUrl>

#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void writeFiles(const fs::path& folder, const std::map<std::string, std::string>& files) {
    const FileManager& manager = FileManager::defaultManager();
    manager.createDirectory(folder);
    for (const auto& [name, contents] : files) manager.write(folder / name, contents);
}

}  // namespace

UpdaterTestBench::UpdaterTestBench() : root(folder.path()) {
    // The key is declared before the host, so it already exists when its public half is copied in
    // here.
    host = {.name = "Stelvane Body",
            .version = "2.0.0",
            .publicEDKey = key.publicKeyBase64(),
            .installationFolder = root / "Stelvane Body",
            .dataFolder = root / "data"};
    writeFiles(host.installationFolder, {{"version.txt", "2.0.0"}, {"old-only.txt", "gone after an update"}});
    FileManager::defaultManager().createDirectory(root / "served");
    server_.set_mount_point("/", (root / "served").string());
    server_.Get("/held/archive.tar.gz", [this](const httplib::Request&, httplib::Response& response) {
        // Requests run on the server's threads while the test sets the body from its own, so both
        // take this lock.
        std::lock_guard lock(heldMutex_);
        if (held_) held_->send(response);
        else response.status = 404;
    });
    // Takes whichever port is free, so benches running at once do not collide. archiveURL() needs
    // the number.
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is lost on a server whose loop has not begun yet.
    while (!server_.is_running()) std::this_thread::yield();
}

UpdaterTestBench::~UpdaterTestBench() {
    {
        std::lock_guard lock(heldMutex_);
        if (held_) held_->release();  // a held answer would keep the server from stopping
    }
    // Stopping ends the listening loop, and the join waits for its thread, which uses members of
    // this object. A thread destroyed while still joinable would end the program.
    server_.stop();
    serving_.join();
}

std::string UpdaterTestBench::feedURL() const {
    // Qt builds the address, so characters in the path that a URL cannot carry are escaped.
    return QUrl::fromLocalFile(QString::fromStdString((root / "appcast.xml").string())).toString().toStdString();
}

// Overwrites the feed. Values go into the XML as they are, so they must not contain characters
// with a meaning there, such as & or <.
void UpdaterTestBench::writeFeed(const std::vector<FeedItem>& items) const {
    std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="urn:updates"><channel>
)";
    for (const auto& item : items) {
        xml += "<item><title>Version " + item.version + "</title><sparkle:version>" + item.version +
               "</sparkle:version><enclosure url=\"" + item.archiveURL + "\"";
        // Without a signature the attribute is left out altogether, which differs from an empty
        // one.
        if (item.signature) xml += " sparkle:edSignature=\"" + *item.signature + "\"";
        xml += "/></item>\n";
    }
    xml += "</channel></rss>\n";
    FileManager::defaultManager().write(root / "appcast.xml", xml);
}

fs::path UpdaterTestBench::makeArchive(const std::string& name, const std::map<std::string, std::string>& files) const {
    // Outside the served folder, and without a leading dot, so the updater's tests do not count it
    // as a leftover.
    const fs::path source = root / ("source-" + name);
    writeFiles(source, files);
    const fs::path archive = root / "served" / name;
    // Packing "." from inside the source folder puts the files at the top of the archive, with no
    // folder named after the source.
    const auto outcome = Process::run({.executable = "/usr/bin/tar",
                                       .arguments = {"-czf", archive.string(), "-C", source.string(), "."},
                                       .standardInput = {},
                                       .errorsIntoOutput = true});
    if (outcome.status != 0) throw std::runtime_error("tar: " + outcome.output);
    return archive;
}

std::string UpdaterTestBench::archiveURL(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

void UpdaterTestBench::serveHeld(std::shared_ptr<HalvedBody> body) {
    std::lock_guard lock(heldMutex_);
    held_ = std::move(body);
}

std::string UpdaterTestBench::heldURL() const { return archiveURL("held/archive.tar.gz"); }

// Looks in the folder the host names at the moment of the call, and at its top level only.
std::map<std::string, std::string> UpdaterTestBench::installedFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(host.installationFolder)) {
        files[entry.path().filename().string()] = FileManager::defaultManager().contents(entry.path());
    }
    return files;
}
