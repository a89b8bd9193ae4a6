#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A URL as Foundation's URLWithString: takes it: any text of a scheme, a
// colon and characters a URL may hold. A file URL also gives its path, and
// the resource values of the volume that path is on.
class NSURL {
public:
    // Absent for a text that is not a URL (no scheme, blanks, a bad escape).
    static std::optional<NSURL> URLWithString(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }  // lower case
    bool isFileURL() const { return scheme_ == "file"; }
    // The unescaped path of a file URL; empty for others.
    const std::filesystem::path& path() const { return path_; }

    // NSURLVolumeAvailableCapacityKey: the free bytes of the volume the file
    // URL is on, as the machine reports them; absent when it cannot tell.
    std::optional<std::int64_t> volumeAvailableCapacity() const;

private:
    NSURL() = default;
    std::string text_;
    std::string scheme_;
    std::filesystem::path path_;
};
