#pragma once

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Network/HTTPURLResponse.h"
#include "Platform/Network/URLError.h"
#include "Platform/Network/URLRequest.h"
#include "Platform/Network/URLSessionConfiguration.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

typedef void CURLM;

// One transfer of a URLSession. It starts on resume() and runs on a worker the
// clock knows of, so a worker blocked on the network holds virtual time still.
// Its completion runs exactly once, on the session's delegate queue; on a
// failure it gets the error and neither body nor response.
class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
public:
    // `data` is absent when the answer carried no body.
    using DataCompletion = std::function<void(std::optional<std::string> data,
                                              std::optional<HTTPURLResponse> response,
                                              std::optional<URLError> error)>;
    // `location` is a temporary file holding the body, absent when the body was
    // empty; it goes when the completion returns.
    using DownloadCompletion = std::function<void(std::optional<std::filesystem::path> location,
                                                  std::optional<HTTPURLResponse> response,
                                                  std::optional<URLError> error)>;
    using Completion = std::variant<DataCompletion, DownloadCompletion>;

    // Made by URLSession.
    URLSessionTask(URLRequest request, URLSessionConfiguration configuration, DispatchQueue delegateQueue,
                   Completion completion);
    URLSessionTask(const URLSessionTask&) = delete;
    URLSessionTask& operator=(const URLSessionTask&) = delete;

    void resume();
    // Ends the transfer at once; the completion then gets URLError::Code::cancelled.
    void cancel();

    struct Outcome;

private:
    Outcome perform();
    Outcome transfer(int bodyFile);  // the body into bodyFile, or into memory when it is -1
    void deliver(Outcome& outcome);
    bool isCancelled();

    const URLRequest request_;
    const URLSessionConfiguration configuration_;
    const DispatchQueue delegateQueue_;
    Completion completion_;

    std::mutex mutex_;  // guards the three below; held only for a moment
    bool started_ = false;
    bool cancelled_ = false;
    CURLM* multi_ = nullptr;
};
