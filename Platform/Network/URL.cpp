/*
 * Lets libcurl's URL parser judge an address and keeps the absolute form, scheme and host it hands
 * back, so a URL made by parse has a non-empty host.
 */
#include "Platform/Network/URL.h"

#include <curl/curl.h>

#include <memory>

namespace {

using Handle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, 0) != CURLUE_OK) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    // c_str() ends at the first NUL, so curl would judge only the text before it.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    Handle handle(curl_url(), &curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto absolute = part(handle.get(), CURLUPART_URL);
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto host = part(handle.get(), CURLUPART_HOST);
    if (!absolute || !scheme || !host || host->empty()) return std::nullopt;
    URL url;
    url.absolute_ = std::move(*absolute);
    url.scheme_ = std::move(*scheme);
    url.host_ = std::move(*host);
    return url;
}

// An exact match on three spellings; curl keeps the brackets around an IPv6 host, hence [::1].
bool URL::isLoopback() const { return host_ == "127.0.0.1" || host_ == "[::1]" || host_ == "localhost"; }
