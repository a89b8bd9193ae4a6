#pragma once

#include <cstdint>

// The camera maker's USB vendor id, shared by the driver's match and the
// application's USB watcher. No real vendor has this id.
inline constexpr std::uint32_t kQXRUSBVendorID = 0xF5B7;

// Product ids of cameras in mass-storage mode, the ones the driver takes.
inline constexpr std::uint32_t kQXRFirstMassStorageProductID = 0x5000;
inline constexpr std::uint32_t kQXRLastMassStorageProductID = 0x54FF;
