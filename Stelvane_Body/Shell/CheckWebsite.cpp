/*
 * Builds a request for the site's root and reports through a callback whether it was answered with
 * status 200.
 */
#include "Stelvane_Body/Shell/CheckWebsite.h"

#include "Platform/Network/URLSession.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"

namespace {

const URLSession& sharedSession() {
    static const URLSession session;
    return session;
}

}  // namespace

std::optional<URLRequest> websiteProbe(const std::string& site) {
    // An address that already ends with a slash stays as it is, so that no second one is added.
    auto root = URL::parse(site.ends_with('/') ? site : site + "/");
    if (!root) return std::nullopt;
    URLRequest request(std::move(*root));
    request.timeoutInterval = kWebsiteProbeTimeout;
    return request;
}

void checkWebsite(std::function<void(bool)> completion) {
    checkWebsite(websiteProbe(AppConfiguration::shared().makerWebSite), std::move(completion));
}

void checkWebsite(std::optional<URLRequest> probe, std::function<void(bool)> completion) {
    if (!probe) {
        // The failure also goes through the queue, so the completion does not run inside this
        // call.
        sharedSession().delegateQueue().async([completion = std::move(completion)] { completion(false); });
        return;
    }
    // Our session gives no data for an empty body; an answer without error delivered one.
    sharedSession()
        .dataTask(std::move(*probe),
                  [completion = std::move(completion)](auto, std::optional<HTTPURLResponse> response,
                                                       std::optional<URLError> error) {
                      // A status such as 404 counts as false even when there is no error.
                      completion(!error && response && response->statusCode == 200);
                  })
        ->resume();
}
