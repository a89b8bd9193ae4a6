// The cloud service's JSON answers: version and link answers, and the entries
// of a release-notes document.
#include "Platform/Network/JSONDecoder.h"
#include "Stelvane_Body/Update/DownloadURLResponse.h"
#include "Stelvane_Body/Update/ReleaseNote.h"
#include "Stelvane_Body/Update/VersionResponse.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        VersionResponse::decode(body);
    } catch (const JSONDecoder::Error&) {
    }
    try {
        DownloadURLResponse::decode(body);
    } catch (const JSONDecoder::Error&) {
    }
    const auto document = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (document.is_array())
        for (const auto& entry : document) ReleaseNote::fromEntry(entry, "en_GB", "Version");
    return 0;
}
