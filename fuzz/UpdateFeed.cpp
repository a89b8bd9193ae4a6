// The update feed: an RSS text of application versions.
#include "Platform/Updater/SUAppcast.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto feed = SUAppcast::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    // A refused feed always says why.
    if (!feed && error.empty()) std::abort();
    return 0;
}
