/*
 * Makes the temporary files that downloads are written to and clears away those whose program is
 * gone. The constructor creates a uniquely named file and holds an exclusive flock on it until the
 * destructor unlinks and closes it. removeAbandoned tries the same lock without waiting: the
 * kernel drops a flock when its last descriptor closes, so a part it can lock is in nobody's use.
 */
#include "Platform/Network/DownloadPart.h"

#include "Platform/Foundation/Log.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view prefix = "StelvaneDownload.";

[[noreturn]] void fail(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

bool lockFile(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

DownloadPart::DownloadPart(const fs::path& folder) {
    fs::create_directories(folder);
    for (;;) {
        std::string name = (folder / (std::string(prefix) + "XXXXXX")).string();
        // Close-on-exec keeps a program started from here from inheriting the descriptor and, with
        // it, the lock.
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) fail("cannot make a download file in", folder, errno);
        path_ = name;
        if (lockWhileNamed()) return;
    }
}

// False when a cleaner removed the new file before it was locked.
bool DownloadPart::lockWhileNamed() {
    struct stat info;
    if (lockFile(fd_, LOCK_EX) && ::fstat(fd_, &info) == 0) {
        // A sweep can lock and unlink the file between mkostemp and flock; the lock then succeeds
        // on a file with link count 0, and the constructor tries another name.
        if (info.st_nlink > 0) return true;
        ::close(fd_);
        return false;
    }
    // Saved first, since close and unlink may change errno.
    const int error = errno;
    ::close(fd_);
    ::unlink(path_.c_str());
    fail("cannot lock the download file", path_, error);
}

DownloadPart::~DownloadPart() {
    ::unlink(path_.c_str());
    ::close(fd_);
}

void DownloadPart::removeAbandoned(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path& path = entry->path();
        if (!path.filename().string().starts_with(prefix)) continue;
        // Never through a link, and never waiting: what is not a regular file is not a part.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        // Unlinking under the lock makes a constructor still waiting in lockWhileNamed wake to a
        // link count of 0.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && lockFile(fd, LOCK_EX | LOCK_NB) &&
            ::unlink(path.c_str()) == 0) {
            Log::line("Removed the part of an unfinished download: " + path.string());
        }
        ::close(fd);
    }
}
