/*
 * Finds the user's folders and reads, writes, moves and removes files, throwing filesystem_error
 * with the path and error number when such an operation fails. New contents go through
 * SiblingFile, which fills a temporary file in the target's own folder and renames it into place,
 * so readers see either the old file or the complete new one. Moves use the same route when a
 * plain rename cannot cross file systems. smallFileContents is the guarded read: it checks the
 * file type and size before and after opening, and the size again while reading.
 */
#include "Platform/Foundation/FileManager.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Path = FileManager::Path;

namespace {

[[noreturn]] void fail(const char* what, const Path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

[[noreturn]] void fail(const char* what, const Path& from, const Path& to, int error) {
    throw fs::filesystem_error(what, from, to, std::error_code(error, std::generic_category()));
}

// With XDG_CACHE_HOME unset and HOME=/home/u, ".cache" gives /home/u/.cache. With no usable HOME
// either there is no answer, and urls returns an empty list.
std::optional<Path> xdgFolder(const char* variable, const char* underHome) {
    // A relative XDG value is invalid and ignored.
    if (const char* value = std::getenv(variable); value && *value == '/') return Path(value);
    if (const char* home = std::getenv("HOME"); home && *home) return Path(home) / underHome;
    return std::nullopt;
}

// A new empty file beside `target`, for building its next version out of sight.
class SiblingFile {
public:
    explicit SiblingFile(const Path& target) {
        // For /a/b.txt the pattern is /a/.b.txt.XXXXXX; mkstemp overwrites the six X's in place
        // with a unique ending. Sharing the target's folder keeps both on one file system, which
        // rename needs.
        std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        fd_ = ::mkstemp(name.data());
        if (fd_ < 0) fail("cannot create a file beside", target, errno);
        path_ = name;
    }
    ~SiblingFile() {
        closeFile();
        // Reached uncommitted when writing or committing threw, so a failed update leaves no stray
        // file and the target stays as it was.
        if (!committed_) ::unlink(path_.c_str());
    }
    SiblingFile(const SiblingFile&) = delete;
    SiblingFile& operator=(const SiblingFile&) = delete;

    const Path& path() const { return path_; }
    int fd() const { return fd_; }

    void commit(const Path& target) {
        // The data must reach the disk before the name changes; otherwise a crash could leave the
        // target's name on an empty or partial file.
        if (::fsync(fd_) != 0) fail("cannot write", path_, errno);
        closeFile();
        if (::rename(path_.c_str(), target.c_str()) != 0) fail("cannot replace", path_, target, errno);
        committed_ = true;
    }

private:
    void closeFile() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    Path path_;
    int fd_ = -1;
    bool committed_ = false;
};

void writeAll(int fd, std::string_view data, const Path& path) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot write", path, errno);
        // write may accept only part: if 60 of 100 bytes go out, the next pass sends the remaining
        // 40.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// rename(2) where it can; across file systems a copy beside `to`, renamed over it.
void transfer(const Path& from, const Path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return;
    // EXDEV alone means the two paths lie on different file systems; other errors would not be
    // cured by copying.
    if (errno != EXDEV) fail("cannot move", from, to, errno);
    if (!fs::is_regular_file(from)) fail("cannot move", from, to, EXDEV);
    SiblingFile copy(to);
    // mkstemp has already created the copy's file, so copy_file has to be allowed to overwrite it.
    fs::copy_file(from, copy.path(), fs::copy_options::overwrite_existing);
    copy.commit(to);
    // Last, so that a failure in copying or committing leaves the source in place.
    fs::remove(from);
}

struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// Only words an error message. The link case comes up when links are not followed, since stat
// would report the link's target instead.
const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

[[noreturn]] void failTooLarge(const Path& path, std::size_t limit) {
    const std::string what = "cannot read a file over " + std::to_string(limit) + " bytes";
    throw fs::filesystem_error(what, path, std::error_code(EFBIG, std::generic_category()));
}

void refuseUnlessRegular(const struct stat& info, const Path& path, std::size_t limit) {
    if (S_ISDIR(info.st_mode)) fail("cannot read", path, EISDIR);
    if (!S_ISREG(info.st_mode)) {
        throw fs::filesystem_error(std::string("cannot read ") + kindOf(info.st_mode), path,
                                   std::make_error_code(std::errc::not_supported));
    }
    // A file of exactly `limit` bytes is accepted; one byte more is refused.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) failTooLarge(path, limit);
}

// Throws why `path` could not be looked at, unless nothing is there at all.
void failUnlessAbsent(const Path& path, int error) {
    struct stat entry;
    // lstat looks at the entry itself, which tells a missing file from a link whose target is
    // missing: stat reports ENOENT for both, but only the first counts as absent.
    const bool nothingThere = ::lstat(path.c_str(), &entry) != 0 && errno == ENOENT;
    if (error == ENOENT && nothingThere) return;
    if (error == ENOENT && S_ISLNK(entry.st_mode)) fail("cannot read the target of the link", path, ENOENT);
    fail("cannot read", path, error);
}

}  // namespace

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

std::vector<Path> FileManager::urls(SearchPathDirectory directory) const {
    std::optional<Path> folder;
    switch (directory) {
        case SearchPathDirectory::applicationSupportDirectory:
            folder = xdgFolder("XDG_DATA_HOME", ".local/share");
            break;
        case SearchPathDirectory::cachesDirectory:
            folder = xdgFolder("XDG_CACHE_HOME", ".cache");
            break;
        case SearchPathDirectory::configurationDirectory:
            folder = xdgFolder("XDG_CONFIG_HOME", ".config");
            break;
    }
    if (!folder) return {};
    return {*folder};
}

Path FileManager::temporaryDirectory() const {
    std::error_code error;
    Path folder = fs::temp_directory_path(error);
    return error ? Path("/tmp") : folder;
}

bool FileManager::fileExists(const Path& path) const {
    std::error_code error;
    // The error code overload keeps this from throwing; a path that cannot be examined counts as
    // not existing.
    return fs::exists(path, error);
}

void FileManager::createDirectory(const Path& path) const { fs::create_directories(path); }

std::string FileManager::contents(const Path& path) const {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) fail("cannot read", path, errno);
    std::string data;
    char buffer[64 * 1024];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) data.append(buffer, n);
    // A folder opens but does not read.
    if (std::ferror(file.get())) fail("cannot read", path, errno ? errno : EIO);
    return data;
}

std::optional<std::string> FileManager::smallFileContents(const Path& path, std::size_t limit, Links links) const {
    // Governs both the look beforehand and the open, so a final link is either followed by both or
    // refused by both.
    const bool follow = links == Links::follow;
    // Looked at before it is opened: opening a FIFO for reading would wait for a writer.
    struct stat info;
    if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
        failUnlessAbsent(path, errno);
        return std::nullopt;
    }
    refuseUnlessRegular(info, path, limit);
    // Guards against the path changing since the look: O_NONBLOCK keeps a FIFO from stalling the
    // open, O_NOCTTY keeps a terminal from becoming ours, and O_NOFOLLOW fails on a link that has
    // just appeared.
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW))};
    if (file.fd < 0) fail("cannot read", path, errno);
    // What was opened may not be what was looked at.
    if (::fstat(file.fd, &info) != 0) fail("cannot read", path, errno);
    // These facts come from the open descriptor, so they describe the very file that is read
    // below.
    refuseUnlessRegular(info, path, limit);

    std::string data;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot read", path, errno);
        if (n == 0) return data;
        data.append(buffer, static_cast<std::size_t>(n));
        // The file can grow after the size check, or report a smaller size than it delivers, so
        // the bytes actually read are counted too. At most one buffer beyond the limit is held
        // before this throws.
        if (data.size() > limit) failTooLarge(path, limit);
    }
}

void FileManager::write(const Path& path, std::string_view data) const {
    // If anything below throws, the destructor removes the new file and `path` keeps its old
    // contents.
    SiblingFile next(path);
    writeAll(next.fd(), data, next.path());
    next.commit(path);
}

void FileManager::removeItem(const Path& path) const {
    // remove_all returns how many entries it deleted and does not treat a missing path as an
    // error; a count of 0 is turned into ENOENT here.
    if (!fs::remove_all(path)) fail("cannot remove", path, ENOENT);
}

void FileManager::moveItem(const Path& from, const Path& to) const {
    // rename would silently replace an existing file. symlink_status does not follow links, so a
    // link with a missing target also counts as occupying `to`.
    if (fs::exists(fs::symlink_status(to))) fail("cannot move", from, to, EEXIST);
    transfer(from, to);
}

void FileManager::replaceItem(const Path& destination, const Path& item) const {
    // Unlike moveItem there is no check for an existing destination, because replacing it is the
    // purpose.
    transfer(item, destination);
}
