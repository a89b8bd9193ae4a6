/*
 * Hands each task a request, a completion and copies of the session's configuration and queue, so
 * a task needs nothing from the session once made.
 */
#include "Platform/Network/URLSession.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

DispatchQueue ownQueue() {
    static std::atomic<int> sessions{0};
    return DispatchQueue("URLSession.delegateQueue." + std::to_string(++sessions));
}

}  // namespace

URLSession::URLSession(URLSessionConfiguration configuration, std::optional<DispatchQueue> delegateQueue)
    : configuration_(configuration), delegateQueue_(delegateQueue ? *delegateQueue : ownQueue()) {
    // curl_global_init has to come before the first transfer, and call_once keeps sessions made on
    // several threads from running it twice.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(URLRequest request,
                                                     URLSessionTask::DataCompletion completion) const {
    return std::make_shared<URLSessionTask>(std::move(request), configuration_, delegateQueue_, std::move(completion));
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(URLRequest request,
                                                         URLSessionTask::DownloadCompletion completion) const {
    // The completion's type is all that marks this as a download; the task later picks file or
    // memory by it.
    return std::make_shared<URLSessionTask>(std::move(request), configuration_, delegateQueue_, std::move(completion));
}
