#pragma once

#include <cstdint>

// The camera maker's USB vendor id, a build constant.
inline constexpr std::uint32_t kQXRUSBVendorID = QXR_USB_VENDOR_ID;

// Product ids of cameras in mass-storage mode, the ones the driver takes.
inline constexpr std::uint32_t kQXRFirstMassStorageProductID = 0x5000;
inline constexpr std::uint32_t kQXRLastMassStorageProductID = 0x54FF;
