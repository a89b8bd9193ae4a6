#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The body of a version query.
struct GetVersionUrlBody {
    std::string tag = "firmware";
    std::string category = "QXR";
    std::string target;  // a camera model, or "releasenote"
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(GetVersionUrlBody, tag, category, target)
