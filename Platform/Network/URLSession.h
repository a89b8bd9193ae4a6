#pragma once

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Network/URLSessionConfiguration.h"
#include "Platform/Network/URLSessionTask.h"

#include <memory>
#include <optional>

// An HTTP client (libcurl underneath). Tasks run on their own and outlive the session.
class URLSession {
public:
    // Completions run on `delegateQueue`, or on a serial queue of the session's own.
    explicit URLSession(URLSessionConfiguration configuration = URLSessionConfiguration::defaultConfiguration(),
                        std::optional<DispatchQueue> delegateQueue = std::nullopt);

    const URLSessionConfiguration& configuration() const { return configuration_; }
    const DispatchQueue& delegateQueue() const { return delegateQueue_; }

    // Tasks start on resume().
    std::shared_ptr<URLSessionTask> dataTask(URLRequest request, URLSessionTask::DataCompletion completion) const;
    std::shared_ptr<URLSessionTask> downloadTask(URLRequest request,
                                                 URLSessionTask::DownloadCompletion completion) const;

private:
    URLSessionConfiguration configuration_;
    DispatchQueue delegateQueue_;
};
