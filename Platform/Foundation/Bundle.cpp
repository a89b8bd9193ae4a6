/*
 * Serves identity texts, files and translated strings out of a resources folder. The constructor
 * reads Info.json and the list of languages once; string tables are read when first asked for and
 * then kept. A string lookup picks the language anew from the process-wide preferred list, then
 * the table, then the key, so a changed list takes effect on the next call. The main bundle sits
 * in an atomic slot, while the preferred languages and each bundle's tables have a mutex of their
 * own.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view tableExtension = ".json";
constexpr std::string_view localizationExtension = ".lproj";

// A JSON object of texts. A missing file gives none quietly; a malformed one
// gives none and says why, so a broken resource is seen but costs nothing.
std::optional<std::map<std::string, std::string, std::less<>>> readTexts(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    try {
        // The last two arguments make a syntax error throw, which the catch below relies on, and
        // let comments through.
        const auto json = nlohmann::json::parse(in, nullptr, true, true);
        if (!json.is_object()) throw std::runtime_error("not an object of texts");
        std::map<std::string, std::string, std::less<>> texts;
        // A value that is not a string throws here, so one wrong entry drops the whole file rather
        // than just itself.
        for (const auto& [key, value] : json.items()) texts.emplace(key, value.get<std::string>());
        return texts;
    } catch (const std::exception& error) {
        Log::system("Bundle: ignoring " + path.string() + ": " + error.what());
        return std::nullopt;
    }
}

std::vector<std::string> localizationsIn(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const fs::path& path = entry.path();
        if (entry.is_directory(error) && path.extension() == localizationExtension)
            found.push_back(path.stem().string());
    }
    // Directory order is unspecified; sorting gives the same list on every machine.
    std::ranges::sort(found);
    return found;
}

// Independent of the C locale, unlike std::tolower, so tags compare the same way everywhere.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "en_US.UTF-8" -> "en-US"; none for the C locale.
std::optional<std::string> languageTag(std::string_view locale) {
    // Drops the encoding and the modifier: "de_DE@euro" leaves "de_DE", which becomes "de-DE"
    // below.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    std::string tag(locale);
    std::ranges::replace(tag, '_', '-');
    return tag;
}

// As gettext orders them: the LANGUAGE list, then the language of the locale.
std::vector<std::string> languagesFromEnvironment() {
    // With LANGUAGE "de:fr" and the locale "en_US.UTF-8" the result is "de", "fr", "en-US".
    std::vector<std::string> tags;
    if (const char* list = std::getenv("LANGUAGE")) {
        for (std::string_view rest = list; !rest.empty();) {
            const auto colon = rest.find(':');
            // Empty entries, as in "de::fr", give no tag and are skipped.
            if (auto tag = languageTag(rest.substr(0, colon))) tags.push_back(*tag);
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    if (auto locale = Locale::environmentIdentifier()) {
        if (auto tag = languageTag(*locale); tag && std::ranges::find(tags, *tag) == tags.end()) tags.push_back(*tag);
    }
    if (tags.empty()) tags.emplace_back("en");
    return tags;
}

struct Preferences {
    std::mutex mutex;
    // Empty until first asked for or set; from then on the environment is not read again.
    std::optional<std::vector<std::string>> languages;
};

Preferences& preferences() {
    static Preferences shared;
    return shared;
}

// The default bundle is built on the first call. Callers get shared ownership, so a bundle they
// hold outlives its replacement by setMain.
std::atomic<std::shared_ptr<const Bundle>>& mainSlot() {
    static std::atomic<std::shared_ptr<const Bundle>> slot{
        std::make_shared<const Bundle>(Bundle::applicationResourcePath())};
    return slot;
}

}  // namespace

// The initialisers run in the order the members are declared, and the later two read
// resourcePath_, so it has to stay declared first.
Bundle::Bundle(fs::path resourcePath)
    : resourcePath_(std::move(resourcePath)),
      info_(readTexts(resourcePath_ / "Info.json").value_or(Texts{})),
      localizations_(localizationsIn(resourcePath_)) {}

std::shared_ptr<const Bundle> Bundle::main() {
    return mainSlot().load();
}

void Bundle::setMain(std::shared_ptr<const Bundle> bundle) {
    mainSlot().store(std::move(bundle));
}

fs::path Bundle::executablePath() {
    std::error_code error;
    // On failure this is an empty path rather than an exception.
    return fs::read_symlink("/proc/self/exe", error);
}

fs::path Bundle::applicationFolderItem(std::string_view name) {
    const fs::path programFolder = executablePath().parent_path();
    std::vector<fs::path> candidates{programFolder / name};
    if (const char* build = std::getenv("STELVANE_BUILD_DIR")) candidates.push_back(fs::path(build) / "app" / name);
    candidates.push_back(programFolder.parent_path() / "app" / name);
    std::error_code error;
    for (const fs::path& candidate : candidates) {
        if (fs::is_directory(candidate, error)) return candidate;
    }
    // When no candidate exists the caller still gets a path, the one beside the executable, and
    // finds nothing there.
    return candidates.front();
}

fs::path Bundle::applicationResourcePath() { return applicationFolderItem("Resources"); }

std::optional<fs::path> Bundle::applicationFolder(const fs::path& executable) {
    const fs::path folder = executable.parent_path();
    const Bundle beside(folder / "Resources");
    // A missing key compares unequal to any name, so a folder without a readable Info.json is
    // refused too.
    if (executable.filename().empty() || beside.objectForInfoDictionaryKey("CFBundleExecutable") != executable.filename().string())
        return std::nullopt;
    return folder;
}

std::vector<std::string> Bundle::preferredLanguages() {
    std::lock_guard lock(preferences().mutex);
    if (!preferences().languages) preferences().languages = languagesFromEnvironment();
    return *preferences().languages;
}

void Bundle::setPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(preferences().mutex);
    // An empty list counts as set: the environment is not consulted, and localization falls to the
    // development region.
    preferences().languages = std::move(languages);
}

fs::path Bundle::resourceFile(std::string_view name, std::string_view extension) const {
    fs::path path = resourcePath_ / name;
    // Appended rather than replaced, so a dot in the name survives: "a.b" with "png" gives
    // "a.b.png".
    if (!extension.empty()) path += "." + std::string(extension);
    return path;
}

std::optional<fs::path> Bundle::urlForResource(std::string_view name, std::string_view extension) const {
    const fs::path path = resourceFile(name, extension);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return path;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    const fs::path path = resourceFile(name, type);
    std::error_code error;
    if (!fs::is_regular_file(path, error) && !fs::is_directory(path, error)) return std::nullopt;
    return path;
}

std::optional<std::string> Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    const auto found = info_.find(key);
    if (found == info_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> Bundle::preferredLocalization() const {
    // Language tags compare without regard to letter case.
    const auto find = [this](std::string_view language) -> std::optional<std::string> {
        // Returns the bundle's own spelling, not the requested one, because table() builds the
        // folder name from it.
        for (const std::string& localization : localizations_)
            if (std::ranges::equal(localization, language, {}, asciiLower, asciiLower)) return localization;
        return std::nullopt;
    };
    for (const std::string& tag : preferredLanguages()) {
        // Shortens one tag fully before trying the next: "zh-Hant-TW" is tried as such, then as
        // "zh-Hant", then as "zh". Only the request is shortened, so "pt" does not find "pt-BR".
        for (std::string_view candidate = tag; !candidate.empty();) {
            if (auto found = find(candidate)) return found;
            const auto dash = candidate.rfind('-');
            candidate = dash == std::string_view::npos ? std::string_view{} : candidate.substr(0, dash);
        }
    }
    // The development region is matched whole, without shortening.
    return find(objectForInfoDictionaryKey("CFBundleDevelopmentRegion").value_or("en"));
}

std::string Bundle::localizedString(std::string_view key, std::string_view value, std::string_view table) const {
    // Only one localization is consulted; a key its table lacks is not looked up in another
    // language.
    if (const auto localization = preferredLocalization()) {
        if (const Texts* texts = this->table(*localization, table)) {
            if (const auto found = texts->find(key); found != texts->end()) return found->second;
        }
    }
    return std::string(value.empty() ? key : value);
}

const Bundle::Texts* Bundle::table(const std::string& localization, std::string_view name) const {
    // Held while the file is read, so threads asking for the same table at once load it a single
    // time.
    std::lock_guard lock(tablesMutex_);
    auto slot = tables_.find({localization, std::string(name)});
    if (slot == tables_.end()) {
        const fs::path path = resourcePath_ / (localization + std::string(localizationExtension)) /
                              (std::string(name) + std::string(tableExtension));
        // A failed read is stored as an empty slot, so it is neither retried nor logged again for
        // this bundle.
        slot = tables_.emplace(std::pair{localization, std::string(name)}, readTexts(path)).first;
    }
    // The pointer stays valid after the lock is released: map nodes do not move, and entries are
    // not removed or changed while the bundle lives.
    return slot->second ? &*slot->second : nullptr;
}
