#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's folders by role. On this system they follow the XDG base directories.
enum class SearchPathDirectory {
    applicationSupportDirectory,  // $XDG_DATA_HOME, else ~/.local/share
    cachesDirectory,              // $XDG_CACHE_HOME, else ~/.cache
    configurationDirectory,       // $XDG_CONFIG_HOME, else ~/.config
};

// Whole-file work on the local file systems. Failures throw
// std::filesystem::filesystem_error, which names the operation, the paths and the cause.
class FileManager {
public:
    using Path = std::filesystem::path;

    static FileManager& defaultManager();

    // The user's folders of that role, the preferred one first; empty when the
    // environment names none (no XDG variable and no HOME).
    std::vector<Path> urls(SearchPathDirectory directory) const;
    Path temporaryDirectory() const;

    bool fileExists(const Path& path) const;
    // Creates the folder and every missing folder above it.
    void createDirectory(const Path& path) const;

    std::string contents(const Path& path) const;
    enum class Links { follow, refuse };
    // The bytes of a file anyone may have put anything at (a settings file):
    // absent when nothing is at `path`; a regular file of at most `limit`
    // bytes, links followed unless refused, is read; anything else throws,
    // naming what is there (a FIFO or a device, which is never opened in a
    // way that blocks; a folder; a link, or one to nothing; a larger file; no
    // permission).
    std::optional<std::string> smallFileContents(const Path& path, std::size_t limit,
                                                 Links links = Links::follow) const;
    // Readers see the old contents or the new, never a part.
    void write(const Path& path, std::string_view data) const;

    void removeItem(const Path& path) const;
    // Fails when `to` exists. A file also moves across file systems.
    void moveItem(const Path& from, const Path& to) const;
    // Puts the file `item` in place of `destination` in one step: `destination`
    // is the old file or the new one at every moment, also across file systems.
    void replaceItem(const Path& destination, const Path& item) const;

private:
    FileManager() = default;
};
