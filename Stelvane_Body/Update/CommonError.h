#pragma once

#include "Platform/Network/URLError.h"

#include <string>

// Why a request to the cloud service failed, with what each case carries.
class CommonError {
public:
    enum class Case { networkError, jsonParsingError, invalidStatusCode, dataNotFound, checksumMismatch, checksumMissing };

    static CommonError networkError(URLError error);
    static CommonError jsonParsingError(std::string codingError);
    static CommonError invalidStatusCode(int statusCode);
    static CommonError dataNotFound();
    // The fetched file is not the one the link announced.
    static CommonError checksumMismatch();
    // The link announced no MD5 for a file that must have one.
    static CommonError checksumMissing();

    Case kind() const { return kind_; }
    const URLError& urlError() const { return urlError_; }            // networkError
    const std::string& codingError() const { return codingError_; }  // jsonParsingError
    int statusCode() const { return statusCode_; }                   // invalidStatusCode
    // The case and its payload: "invalidStatusCode(404)", "dataNotFound", ...
    std::string description() const;

private:
    explicit CommonError(Case kind) : kind_(kind) {}

    Case kind_;
    URLError urlError_;
    std::string codingError_;
    int statusCode_ = 0;
};
