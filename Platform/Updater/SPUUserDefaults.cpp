#include "Platform/Updater/SPUUserDefaults.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

nlohmann::json SPUUserDefaults::load() const {
    const FileManager& files = FileManager::defaultManager();
    if (!files.fileExists(file_)) return nlohmann::json::object();
    try {
        auto values = nlohmann::json::parse(files.contents(file_));
        if (values.is_object()) return values;
    } catch (const std::exception& error) {
        Log::line(std::string("User defaults unreadable: ") + error.what());
    }
    return nlohmann::json::object();
}

std::optional<std::string> SPUUserDefaults::string(const std::string& key) const {
    const auto values = load();
    const auto found = values.find(key);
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
