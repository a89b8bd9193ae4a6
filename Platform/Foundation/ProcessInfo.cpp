#include "Platform/Foundation/ProcessInfo.h"

#include <pwd.h>
#include <unistd.h>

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
    const passwd* user = getpwuid(geteuid());
    return user && user->pw_name ? user->pw_name : "";
}

void ProcessInfo::setUserName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    userName_ = std::move(name);
}
