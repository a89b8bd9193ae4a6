#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <functional>

// Waits for the driver service of a camera that re-enumerates: makes
// USBWatcherHandler's service absent, then looks at it once a second, on a
// background queue, until the watcher has set it again (true and the
// service) or 50 s have passed (false and 0). The service comes with a
// reference of its own, which the completion's owner releases. Returns at
// once; the completion runs once, on that queue. A caller that is about to
// send the command that makes the camera leave clears the service itself
// before sending it and passes false, so a camera back soon is not missed.
void FindQXR(std::function<void(bool found, io_service_t service)> completion, bool clearsService = true);
