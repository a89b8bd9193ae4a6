#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <cstdint>
#include <string>

// Owns one reference to a camera's driver service and releases it when it goes.
class DriverService {
public:
    DriverService() = default;
    // Takes over a reference the caller holds.
    explicit DriverService(io_service_t service) : service_(service) {}
    ~DriverService() { reset(); }
    DriverService(DriverService&& other) noexcept : service_(other.release()) {}
    DriverService& operator=(DriverService&& other) noexcept;
    DriverService(const DriverService&) = delete;
    DriverService& operator=(const DriverService&) = delete;

    // The service of the camera whose USB serial holds this unique id; none for an empty id
    // or a camera that is not on the bus.
    static DriverService find(const std::string& uid);
    // The driver's service at this position of the registry's list (a camera of old firmware
    // is taken by position); none past the end.
    static DriverService atIndex(std::int32_t index);
    // A reference of its own to a service another holder keeps (none for 0), so that it stays
    // valid when that holder lets go.
    static DriverService retained(io_service_t service);

    io_service_t get() const { return service_; }
    explicit operator bool() const { return service_ != 0; }
    // Hands the reference to the caller, who releases it.
    io_service_t release();
    void reset();

private:
    io_service_t service_ = 0;
};
