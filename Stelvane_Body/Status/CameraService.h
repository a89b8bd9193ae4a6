#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <string>

class StatusModel;

// The camera's driver service, found by its unique id, released when the holder goes.
class CameraService {
public:
    explicit CameraService(const StatusModel& camera);
    // The camera's unique id upper-cased, as its driver service and disk know it ("" without one).
    static std::string serialOf(const StatusModel& camera);
    ~CameraService();
    CameraService(const CameraService&) = delete;
    CameraService& operator=(const CameraService&) = delete;
    // 0 when the camera cannot be reached.
    io_service_t get() const { return service_; }

private:
    io_service_t service_ = 0;
};
