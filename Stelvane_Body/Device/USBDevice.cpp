#include "Stelvane_Body/Device/USBDevice.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// The first `count` characters as the user sees them.
std::string firstCharacters(const std::string& text, int count) {
    const auto unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), error));
    if (U_FAILURE(error)) return "";
    characters->setText(unicode);
    int32_t end = characters->first();
    for (int i = 0; i < count; ++i) {
        const int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    std::string prefix;
    unicode.tempSubString(0, end).toUTF8String(prefix);
    return prefix;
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
    std::erase(compact, ' ');
    // Positions 7 to 12 counted in UTF-16 units, as the platform's strings do.
    std::string serialPart;
    icu::UnicodeString::fromUTF8(*serialNr).tempSubString(6, 6).toUTF8String(serialPart);
    return firstCharacters(compact, 5) + "_" + serialPart;
}
