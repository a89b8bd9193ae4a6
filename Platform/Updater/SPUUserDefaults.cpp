/*
 * Keeps text values by key in one JSON object on disk. Reads and writes both begin with a fresh
 * load, and a write saves the whole loaded object again with its one change. File and parse errors
 * end in the log, not with the caller.
 */
#include "Platform/Updater/SPUUserDefaults.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

namespace {

// A few texts; a file this large is not the store.
constexpr std::size_t largestFile = 1 << 20;

}  // namespace

nlohmann::json SPUUserDefaults::load() const {
    try {
        const auto text = FileManager::defaultManager().smallFileContents(file_, largestFile);
        // Absent contents count as an empty store and are not logged.
        if (!text) return nlohmann::json::object();
        auto values = nlohmann::json::parse(*text);
        if (values.is_object()) return values;
        Log::line("User defaults unreadable: " + file_.string() + " is not a JSON object");
    } catch (const std::exception& error) {
        Log::line(std::string("User defaults unreadable: ") + error.what());
    }
    return nlohmann::json::object();
}

std::optional<std::string> SPUUserDefaults::string(const std::string& key) const {
    const auto values = load();
    const auto found = values.find(key);
    // A value of another JSON type, such as a number, reads as absent, since get() would throw on
    // it.
    if (found == values.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

void SPUUserDefaults::setString(const std::string& key, const std::optional<std::string>& value) const {
    auto values = load();
    if (value) {
        values[key] = *value;
    } else {
        values.erase(key);
    }
    try {
        const FileManager& files = FileManager::defaultManager();
        files.createDirectory(file_.parent_path());
        files.write(file_, values.dump(2));
    } catch (const std::exception& error) {
        Log::line(std::string("User defaults not saved: ") + error.what());
    }
}
