/*
 * Moves a single registry reference between owners: lookups hand theirs straight to a new object,
 * and reset gives it back once.
 */
#include "Stelvane_Body/Device/DriverService.h"

#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/QXRTransport.h"

#include <utility>

DriverService& DriverService::operator=(DriverService&& other) noexcept {
    if (this != &other) {
        // The reference held so far is released first, or overwriting service_ would leak it.
        reset();
        service_ = other.release();
    }
    return *this;
}

DriverService DriverService::find(const std::string& uid) {
    return DriverService(deviceInfoManager().findDriverService(uid));
}

DriverService DriverService::atIndex(std::int32_t index) { return DriverService(findDriverServiceAtIndex(index)); }

DriverService DriverService::retained(io_service_t service) {
    if (service) IOObjectRetain(service);
    return DriverService(service);
}

io_service_t DriverService::release() { return std::exchange(service_, 0); }

// The member is zeroed as the reference is released, so a second reset or the destructor does
// nothing.
void DriverService::reset() {
    if (service_) IOObjectRelease(std::exchange(service_, 0));
}
