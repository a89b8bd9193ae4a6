/*
 * Keeps the loaded driver bundles and ranks their personalities for a service. Adding a bundle
 * registers its classes, lists it, and then has the services start matching again, so a driver can
 * load after its device has arrived. The mutex guards the bundle list.
 */
#include "Platform/Kernel/IOCatalogue.h"

#include "Platform/Kernel/IOService.h"

#include <algorithm>

IOCatalogue& IOCatalogue::shared() {
    static IOCatalogue* catalogue = new IOCatalogue();
    return *catalogue;
}

UInt64 IOCatalogue::probeScore(const PropertyTable& personality) {
    auto found = personality.find("IOProbeScore");
    if (found == personality.end()) return 0;
    return found->second.number().value_or(0);
}

bool IOCatalogue::addDrivers(const KextBundle& bundle) {
    {
        std::lock_guard lock(mutex_);
        if (std::ranges::any_of(bundles_, [&](const auto& b) { return b.identifier == bundle.identifier; })) {
            return false;
        }
        for (const OSMetaClass* meta : bundle.classes) OSMetaClass::registerClass(*meta);
        bundles_.push_back(bundle);
    }
    // Done after the lock is dropped, since driversMatching takes the same mutex.
    for (const auto& service : IOService::getMatchingServices({})) service->startMatching();
    return true;
}

bool IOCatalogue::isLoaded(std::string_view identifier) const {
    std::lock_guard lock(mutex_);
    return std::ranges::any_of(bundles_, [&](const auto& b) { return b.identifier == identifier; });
}

std::vector<PropertyTable> IOCatalogue::driversMatching(const IOService& service) const {
    std::vector<PropertyTable> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& bundle : bundles_) {
            for (const auto& personality : bundle.personalities) matching.push_back(personality);
        }
    }
    std::erase_if(matching, [&](const PropertyTable& p) { return !service.passesMatching(p); });
    // Highest score first, and equal scores keep load order. Scores of 0, 1000 and none give the
    // second, then the first, then the third, as a missing score counts as 0.
    std::ranges::stable_sort(matching, std::greater<>{}, probeScore);
    return matching;
}

void IOCatalogue::reset() {
    std::lock_guard lock(mutex_);
    bundles_.clear();
    OSMetaClass::unregisterAllClasses();
}
