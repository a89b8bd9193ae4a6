#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The body of a link request for one object of the service.
struct GenerateLinkUrlBody {
    std::string action = "getObject";
    std::string category = "QXR";
    std::string tag;
    std::string path;
    std::string target;  // a camera model, or "releasenote"
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(GenerateLinkUrlBody, action, category, tag, path, target)
