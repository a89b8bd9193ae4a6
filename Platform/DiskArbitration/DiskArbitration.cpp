/*
 * Turns a node name into a disk and describes it from two sources: IOService tells whether the
 * medium exists, DAMountTable where it is mounted. Both are asked on each call, so a disk made
 * earlier can lose its description, or gain and lose its volume path.
 */
#include "Platform/DiskArbitration/DiskArbitration.h"

#include "Platform/DiskArbitration/DAMountTable.h"
#include "Platform/Kernel/IOService.h"

#include <cstdio>
#include <regex>

namespace {

// The whole name has to match: "disk4" and "disk4s1" pass, "rdisk4" and "disk4s1s1" do not.
bool isDiskNode(const std::string& name) {
    static const std::regex node("disk[0-9]+(s[0-9]+)?");
    return std::regex_match(name, node);
}

// What a URL path may hold unescaped.
bool isPathCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

// Escapes byte by byte, so a UTF-8 "é" becomes "%C3%A9".
std::string fileURL(const std::string& path) {
    std::string url = "file://";
    // Room for the percent sign, two hex digits and the terminating null.
    char escaped[4];
    for (unsigned char c : path) {
        if (isPathCharacter(c)) {
            url += static_cast<char>(c);
        } else {
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    if (url.back() != '/') url += '/';
    return url;
}

}  // namespace

DASessionRef DASessionCreate() { return std::make_shared<DASession>(); }

DADiskRef DADiskCreateFromBSDName(const DASessionRef& session, const char* name) {
    if (!session || !name) return nullptr;
    std::string node = name;
    if (node.starts_with("/dev/")) node.erase(0, 5);
    if (!isDiskNode(node)) return nullptr;
    return std::make_shared<DADisk>(DADisk{node});
}

std::optional<PropertyTable> DADiskCopyDescription(const DADiskRef& disk) {
    if (!disk) return std::nullopt;
    const PropertyTable media{{"IOProviderClass", "IOMedia"},
                              {"IOPropertyMatch", PropertyTable{{"BSD Name", disk->bsdName}}}};
    // Existence is settled first, so a mount entry alone never yields a description.
    if (IOService::getMatchingServices(media).empty()) return std::nullopt;
    PropertyTable description{{kDADiskDescriptionMediaBSDNameKey, disk->bsdName}};
    if (auto volume = DAMountTable::volumeFor(disk->bsdName)) {
        description.emplace(kDADiskDescriptionVolumePathKey, fileURL(volume->string()));
    }
    return description;
}
