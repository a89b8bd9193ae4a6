/*
 * Holds the system version and an optional user name for the process, each read and set under one
 * mutex. Without a set name, the password database is asked for the effective user, outside the
 * lock.
 */
#include "Platform/Foundation/ProcessInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

ProcessInfo& ProcessInfo::processInfo() {
    static ProcessInfo info;
    return info;
}

ProcessInfo::OperatingSystemVersion ProcessInfo::operatingSystemVersion() const {
    std::lock_guard lock(mutex_);
    return version_;
}

void ProcessInfo::setOperatingSystemVersion(OperatingSystemVersion version) {
    std::lock_guard lock(mutex_);
    version_ = version;
}

std::string ProcessInfo::userName() const {
    {
        std::lock_guard lock(mutex_);
        if (userName_) return *userName_;
    }
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is not an error: the call returns 0 and leaves found null.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return "";
    // The name points into buffer, so it is copied out before that goes.
    return found->pw_name;
}

void ProcessInfo::setUserName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    userName_ = std::move(name);
}
