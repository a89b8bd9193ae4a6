#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <atomic>
#include <cstdint>

using ULONG = std::uint32_t;

// What the interfaces of a service's plug-in share: a count of references,
// whose last Release frees the interface, and a handle of its own on the
// service, so an interface left unreleased shows as a live handle.
class IOCFInterface {
public:
    IOCFInterface(const IOCFInterface&) = delete;
    IOCFInterface& operator=(const IOCFInterface&) = delete;

    ULONG AddRef();
    ULONG Release();

protected:
    explicit IOCFInterface(io_service_t service);
    virtual ~IOCFInterface();
    io_service_t service() const { return service_; }

private:
    const io_service_t service_;
    std::atomic<ULONG> references_{1};
};
