/*
 * Makes the record of one USB device from what the watcher read, and derives a short label from
 * its name and serial.
 */
#include "Stelvane_Body/Device/USBDevice.h"

#include "Platform/Foundation/UnicodeText.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>

namespace {

// The first `count` characters as the user sees them.
std::string firstCharacters(const std::string& text, std::size_t count) {
    const auto characters = UnicodeText::characters(UnicodeText::decodeUTF8(text));
    // A name shorter than the count is taken whole; the cap keeps the end inside the list.
    const auto end = characters.begin() + static_cast<std::ptrdiff_t>(std::min(count, characters.size()));
    return std::accumulate(characters.begin(), end, std::string());
}

}  // namespace

USBDevice::USBDevice(std::uint64_t id, std::uint16_t vendorId, std::uint16_t productId, std::string name,
                     std::uint32_t locationId, std::optional<std::string> vendorName,
                     std::optional<std::string> serialNr, std::optional<std::string> bsdPath,
                     IOUSBDeviceInterface* deviceInterfacePtrPtr, IOCFPlugInInterface* plugInInterfacePtrPtr)
    : id(id),
      vendorId(vendorId),
      productId(productId),
      name(std::move(name)),
      locationId(locationId),
      vendorName(std::move(vendorName)),
      serialNr(std::move(serialNr)),
      bsdPath(std::move(bsdPath)),
      deviceInterfacePtrPtr(deviceInterfacePtrPtr),
      plugInInterfacePtrPtr(plugInInterfacePtrPtr) {}

std::string USBDevice::displayName() const {
    if (!serialNr) return "";
    std::string compact = name;
    // Blanks go before the cut, so they use up none of the five characters: "QXR 7 Pro" gives
    // "QXR7P".
    std::erase(compact, ' ');
    // Positions 7 to 12 counted in UTF-16 units, as the platform's strings do.
    std::string serialPart;
    // The range is clamped to the text: serial "123456789" yields "789", and one of six units or
    // fewer yields nothing, so the label ends in "_".
    icu::UnicodeString::fromUTF8(*serialNr).tempSubString(6, 6).toUTF8String(serialPart);
    return firstCharacters(compact, 5) + "_" + serialPart;
}
