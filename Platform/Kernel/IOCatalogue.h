#pragma once

#include "Platform/Kernel/IOTypes.h"
#include "Platform/Kernel/KextBundle.h"

#include <mutex>
#include <string_view>
#include <vector>

class IOService;

// The personalities of the loaded driver bundles.
class IOCatalogue {
public:
    static IOCatalogue& shared();

    // Loads a bundle: its classes become allocatable by name and its
    // personalities are matched against every registered service now and
    // against each service registered later. False when already loaded.
    bool addDrivers(const KextBundle& bundle);
    bool isLoaded(std::string_view identifier) const;
    // The personalities that pass matching on the service, highest probe score first.
    std::vector<PropertyTable> driversMatching(const IOService& service) const;
    static UInt64 probeScore(const PropertyTable& personality);
    // Forgets every bundle and class (the drivers' instances are not touched).
    void reset();

private:
    mutable std::mutex mutex_;
    std::vector<KextBundle> bundles_;
};
