#pragma once

#include <filesystem>

// The file a download task's body goes into while it arrives: a
// "StelvaneDownload.XXXXXX" in the session's downloads folder. It is locked
// for as long as a task of any program has it, so that the parts a program
// ended during a transfer left behind can be told from the parts in use.
class DownloadPart {
public:
    // A new empty part in `folder`, which is made when missing. Throws
    // std::filesystem::filesystem_error when the part cannot be made.
    explicit DownloadPart(const std::filesystem::path& folder);
    // Removes the file, unless it was moved away, and lets go of the lock.
    ~DownloadPart();
    DownloadPart(const DownloadPart&) = delete;
    DownloadPart& operator=(const DownloadPart&) = delete;

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_; }

    // Removes the parts in `folder` that no task has, writing a console line
    // for each; leaves everything else.
    static void removeAbandoned(const std::filesystem::path& folder);

private:
    bool lockWhileNamed();

    std::filesystem::path path_;
    int fd_ = -1;
};
