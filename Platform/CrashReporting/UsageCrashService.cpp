/*
 * Keeps, behind one mutex, whether the service was started and with which services. A later start
 * replaces the list, and readers get copies, so the shared state never leaves the lock.
 */
#include "Platform/CrashReporting/UsageCrashService.h"

#include "Platform/Foundation/Log.h"

#include <cctype>
#include <mutex>

namespace {

std::mutex gMutex;
bool gStarted = false;
std::vector<UsageCrashService::Service> gServices;

// Hex digits in either letter case, with dashes splitting them into groups of 8, 4, 4, 4 and 12.
bool isUuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

bool UsageCrashService::start(const std::string& appSecret, const std::vector<Service>& services) {
    // Checked ahead of any change, so a refused secret leaves an earlier start as it was.
    if (!isUuidText(appSecret)) {
        Log::system("Usage and crash service not started: the application secret is not set up.");
        return false;
    }
    std::lock_guard lock(gMutex);
    gStarted = true;
    gServices = services;
    return true;
}

bool UsageCrashService::isStarted() {
    std::lock_guard lock(gMutex);
    return gStarted;
}

std::vector<UsageCrashService::Service> UsageCrashService::startedServices() {
    std::lock_guard lock(gMutex);
    return gServices;
}

void UsageCrashService::reset() {
    std::lock_guard lock(gMutex);
    gStarted = false;
    gServices.clear();
}
