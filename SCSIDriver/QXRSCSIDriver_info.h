#pragma once

#include "Platform/Kernel/KextBundle.h"

inline constexpr const char* kQXRSCSIDriverBundleIdentifier = "com.velmora.driver.QXRSCSIDriver";

// The driver bundle as the kernel loads it: identifier, personality and classes.
const KextBundle& QXRSCSIDriverBundle();
