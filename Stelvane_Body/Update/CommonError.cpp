/*
 * Builds cloud-service errors through one factory for each case and renders them as text. A
 * factory fills in just the payload of its case and leaves the others at their defaults, so
 * callers should look at kind() before reading a payload.
 */
#include "Stelvane_Body/Update/CommonError.h"

CommonError CommonError::networkError(URLError error) {
    CommonError e(Case::networkError);
    e.urlError_ = std::move(error);
    return e;
}

CommonError CommonError::jsonParsingError(std::string codingError) {
    CommonError e(Case::jsonParsingError);
    e.codingError_ = std::move(codingError);
    return e;
}

CommonError CommonError::invalidStatusCode(int statusCode) {
    CommonError e(Case::invalidStatusCode);
    e.statusCode_ = statusCode;
    return e;
}

CommonError CommonError::dataNotFound() { return CommonError(Case::dataNotFound); }

CommonError CommonError::checksumMismatch() { return CommonError(Case::checksumMismatch); }

CommonError CommonError::checksumMissing() { return CommonError(Case::checksumMissing); }

std::string CommonError::description() const {
    switch (kind_) {
        case Case::networkError:
            // Joins the numeric code and the localised message with a space, inside the
            // parentheses.
            return "networkError(" + std::to_string(static_cast<int>(urlError_.code)) + " " +
                   urlError_.localizedDescription + ")";
        case Case::jsonParsingError: return "jsonParsingError(" + codingError_ + ")";
        case Case::invalidStatusCode: return "invalidStatusCode(" + std::to_string(statusCode_) + ")";
        case Case::dataNotFound: return "dataNotFound";
        case Case::checksumMismatch: return "checksumMismatch";
        case Case::checksumMissing: return "checksumMissing";
    }
    // Reached only if kind_ holds a value outside the enumerators. Leaving out a default label
    // lets compilers warn when a new case is not handled above.
    return {};
}
