// The camera's time-zone answer, an offset text such as "+05:30".
#include "CameraProtocol/TIME_ZONE.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int zone = parseTimeZoneOffset(std::string_view(reinterpret_cast<const char*>(data), size));
    if (zone < -1 || zone >= static_cast<int>(allCases<TIME_ZONE>().size())) std::abort();
    return 0;
}
