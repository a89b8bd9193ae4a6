#pragma once

#include <optional>
#include <string>
#include <string_view>

// An absolute web address: a scheme and a host, then anything the address allows.
class URL {
public:
    // Absent when the text is not such an address (no scheme, no host, blanks, ...).
    static std::optional<URL> parse(std::string_view text);

    const std::string& absoluteString() const { return absolute_; }
    const std::string& scheme() const { return scheme_; }  // lower case
    const std::string& host() const { return host_; }
    // The host is this machine, so nothing sent there leaves it.
    bool isLoopback() const;

private:
    URL() = default;
    std::string absolute_;
    std::string scheme_;
    std::string host_;
};
