#pragma once

#include "Platform/Kernel/PropertyValue.h"

#include <memory>
#include <optional>
#include <string>

// Sessions, disks and their descriptions, as DiskArbitration gives them.
struct DASession {};
struct DADisk {
    std::string bsdName;  // "disk4s1"
};
using DASessionRef = std::shared_ptr<DASession>;
using DADiskRef = std::shared_ptr<DADisk>;

// The volume's file URL as text ("file:///Volumes/QXR%20CAM/"), present while it is mounted.
inline constexpr const char* kDADiskDescriptionVolumePathKey = "DAVolumePath";
inline constexpr const char* kDADiskDescriptionMediaBSDNameKey = "DAMediaBSDName";

DASessionRef DASessionCreate();
// From "disk4s1" or "/dev/disk4s1"; null for anything else.
DADiskRef DADiskCreateFromBSDName(const DASessionRef& session, const char* name);
// Null when the disk is not there.
std::optional<PropertyTable> DADiskCopyDescription(const DADiskRef& disk);
