/*
 * Puts four alert settings of a camera, as one line of digits, into a file on that camera's
 * volume. The record's fields are copied while its guard is held; the volume lookup and the file
 * work come after its release, so slow I/O never holds up other users of the registry. The file is
 * reached step by step through descriptors, and the outcome comes back as text for the log.
 */
#include "Stelvane_Body/Device/DiskDriver_Parameter.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSURL.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/Global_Var.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// Looked for anywhere in the model name, so a longer name containing one of these qualifies too.
constexpr std::string_view kConfigModels[] = {"7488", "7489", "7434"};

// Owns one descriptor. A failed open's -1 may be stored: it tests false and is not closed. Copying
// is barred because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }

private:
    int fd_;
};

// Call it right after the failing call, before anything else can change errno. In a return
// statement the text is built before the local descriptors are closed.
std::string lastError() { return std::error_code(errno, std::generic_category()).message(); }

// Writes only a regular file inside the volume's own SYSTEM folder: a link
// planted on the camera, as the folder or as the file, is not followed.
std::string writeConfigFile(const std::filesystem::path& volume, const std::string& contents) {
    const FileDescriptor root(open(volume.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return lastError();
    // O_NOFOLLOW covers only the last component of a path, so folder and file are each opened by a
    // single name relative to the descriptor before.
    const FileDescriptor folder(openat(root.get(), "SYSTEM", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return lastError();
    // Not truncated on opening, so nothing but a regular file is ever changed.
    const FileDescriptor file(
        openat(folder.get(), "QKConfig.ini", O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!file) return lastError();
    struct stat status {};
    if (fstat(file.get(), &status) != 0) return lastError();
    // Checked on the open descriptor, not on a path, so the object tested is the one written.
    // O_NONBLOCK keeps the open from waiting on a FIFO.
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    if (ftruncate(file.get(), 0) != 0) return lastError();
    // A write may take only part of the text: if 2 of 5 bytes go out, the next round sends the
    // remaining 3 from offset 2.
    for (std::size_t written = 0; written < contents.size();) {
        const ssize_t n = write(file.get(), contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lastError();
        written += static_cast<std::size_t>(n);
    }
    return "success";
}

}  // namespace

void DiskDriver_Parameter::writeDeviceConfigFile() const {
    struct Fields {
        std::optional<std::string> model;
        std::optional<sDeviceParam> settings;
        std::optional<std::string> uid;
    };
    // The settings are copied by value, not by pointer, because they are used after the guard is
    // released.
    const auto fields = readFields(*this, [](const DiskDriver_Parameter& r) {
        return Fields{r.ModelName, r.DeviceParam ? std::optional(*r.DeviceParam) : std::nullopt, r.UID};
    });
    if (!fields.model || !fields.settings || !fields.uid) return;
    if (std::ranges::none_of(kConfigModels, [&](auto code) { return fields.model->find(code) != std::string::npos; })) return;

    const auto& s = *fields.settings;
    // Order matters: values 1, 0, 1, 0 give "1010".
    const std::string digits = std::to_string(s.STEALTH) + std::to_string(s.LED) + std::to_string(s.BUZZERSWITCH) +
                               std::to_string(s.VIBRATOR);
    const auto volume = deviceInfoManager().volumePath(*fields.uid, 0);
    if (!volume) return;
    const auto url = NSURL::URLWithString(*volume);
    if (!url || !url->isFileURL()) return;

    const auto outcome = writeConfigFile(url->path(), digits + "\n");
    Log::line("Set " + digits + " to ini result: " + outcome);
}
