/*
 * Decodes the link answer from a top-level code and a nested result with url and checksum; a
 * missing part throws, so no half-filled response is returned.
 */
#include "Stelvane_Body/Update/DownloadURLResponse.h"

#include "Platform/Network/JSONDecoder.h"

DownloadURLResponse DownloadURLResponse::decode(std::string_view body) {
    const auto json = JSONDecoder::object(body);
    const auto& result = JSONDecoder::object(json, "result");
    return DownloadURLResponse{
        JSONDecoder::integer(json, "code"),
        Result{JSONDecoder::string(result, "url"), JSONDecoder::string(result, "checksum")},
    };
}
