#include "Platform/Foundation/ProcessInfo.h"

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
