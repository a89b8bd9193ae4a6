#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A bundle's resources: its identity, its files and its string tables.
//
// A resources folder holds:
//   Info.json                        the identity, a JSON object of texts under the keys
//                                    CFBundleName, CFBundleShortVersionString,
//                                    CFBundleIdentifier, CFBundleDevelopmentRegion and
//                                    CFBundleExecutable (the program's file name)
//   <language>.lproj/<Table>.json    one string table in one language: a JSON object of
//                                    "key": "text" pairs, keys matched exactly; // and /* */
//                                    comments are allowed (the notes for translators)
//   anything else                    found by urlForResource (files) and
//                                    pathForResource (files and folders)
class Bundle {
public:
    explicit Bundle(std::filesystem::path resourcePath);
    virtual ~Bundle() = default;
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    // The application's bundle, which every class of the application belongs to.
    static std::shared_ptr<const Bundle> main();
    // Puts another bundle in its place (tests).
    static void setMain(std::shared_ptr<const Bundle> bundle);
    // The running program's file.
    static std::filesystem::path executablePath();
    // The folder `name` of the application: beside the executable, else in the
    // build tree's application folder ("app" in the folder STELVANE_BUILD_DIR
    // names, else beside the program's own folder), where test programs find it.
    static std::filesystem::path applicationFolderItem(std::string_view name);
    // The application's "Resources" folder.
    static std::filesystem::path applicationResourcePath();
    // The folder of `executable` when it is an application folder of its own:
    // the resources beside the program name it as their executable. None for a
    // program elsewhere (a test program among others in the build tree).
    static std::optional<std::filesystem::path> applicationFolder(
        const std::filesystem::path& executable = executablePath());

    // Language tags such as "en-US", most preferred first; from the
    // environment unless set.
    static std::vector<std::string> preferredLanguages();
    static void setPreferredLanguages(std::vector<std::string> languages);

    const std::filesystem::path& resourcePath() const { return resourcePath_; }
    std::optional<std::filesystem::path> urlForResource(std::string_view name, std::string_view extension) const;
    // Also a folder: a bundle among the resources (a driver's, say).
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;

    std::optional<std::string> objectForInfoDictionaryKey(std::string_view key) const;
    std::optional<std::string> name() const { return objectForInfoDictionaryKey("CFBundleName"); }
    std::optional<std::string> shortVersion() const {
        return objectForInfoDictionaryKey("CFBundleShortVersionString");
    }
    std::optional<std::string> identifier() const { return objectForInfoDictionaryKey("CFBundleIdentifier"); }

    // The languages the bundle has tables in.
    const std::vector<std::string>& localizations() const { return localizations_; }
    // The first preferred language the bundle has (a tag, then the tag without
    // its last parts), else its development region; none when it has neither.
    std::optional<std::string> preferredLocalization() const;

    // The text of `key` in `table` of the preferred localization. A missing key
    // or table gives `value`, or the key itself when `value` is empty.
    virtual std::string localizedString(std::string_view key, std::string_view value, std::string_view table) const;

private:
    using Texts = std::map<std::string, std::string, std::less<>>;

    const Texts* table(const std::string& localization, std::string_view name) const;
    std::filesystem::path resourceFile(std::string_view name, std::string_view extension) const;

    std::filesystem::path resourcePath_;
    Texts info_;
    std::vector<std::string> localizations_;
    mutable std::mutex tablesMutex_;
    mutable std::map<std::pair<std::string, std::string>, std::optional<Texts>> tables_;  // loaded on first use
};
