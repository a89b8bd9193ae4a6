/*
 * Parses the body once, then takes code from the top level and the other four fields from the
 * nested "result" object, where version and checksum may be missing.
 */
#include "Stelvane_Body/Update/VersionResponse.h"

#include "Platform/Network/JSONDecoder.h"

VersionResponse VersionResponse::decode(std::string_view body) {
    const auto json = JSONDecoder::object(body);
    const auto& result = JSONDecoder::object(json, "result");
    return VersionResponse{
        JSONDecoder::integer(json, "code"),
        Result{
            JSONDecoder::string(result, "path"),
            JSONDecoder::optionalString(result, "version"),
            JSONDecoder::string(result, "target"),
            JSONDecoder::optionalString(result, "checksum"),
        },
    };
}
