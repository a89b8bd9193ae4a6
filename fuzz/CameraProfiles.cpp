// A camera profile file of the simulator, and the firmware a sound one makes.
#include "Simulator/CameraFirmware.h"
#include "Simulator/CameraProfile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return 0;
    try {
        CameraProfile profile = CameraProfile::fromJSON("fuzzed", document);
        profile.informationText();
        profile.identity();
        if (!profile.problems().empty()) return 0;
        CameraFirmware firmware(std::move(profile));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
