#pragma once

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Network/HTTPURLResponse.h"
#include "Platform/Network/URLError.h"
#include "Platform/Network/URLRequest.h"
#include "Platform/Network/URLSessionConfiguration.h"

#include <atomic>
#include <cstdint>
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
    // The bytes of the answer received so far against the length it announced.
    using ProgressHandler = std::function<void(std::int64_t received, std::int64_t expected)>;
    static constexpr std::int64_t transferSizeUnknown = -1;

    // Made by URLSession.
    URLSessionTask(URLRequest request, URLSessionConfiguration configuration, DispatchQueue delegateQueue,
                   Completion completion);
    URLSessionTask(const URLSessionTask&) = delete;
    URLSessionTask& operator=(const URLSessionTask&) = delete;

    // Set before resume(). It runs on the delegate queue while the answer
    // arrives, with the counts as they stand when it runs, and never after
    // the completion; reports that pile up meanwhile become one.
    void setProgressHandler(ProgressHandler handler) { progressHandler_ = std::move(handler); }
    std::int64_t countOfBytesReceived() const { return received_; }
    // transferSizeUnknown until the answer announces its length.
    std::int64_t countOfBytesExpectedToReceive() const { return expected_; }

    void resume();
    // Ends the transfer at once; the completion then gets URLError::Code::cancelled.
    void cancel();

    struct Outcome;

private:
    Outcome perform();
    Outcome transfer(int bodyFile);  // the body into bodyFile, or into memory when it is -1
    void deliver(Outcome& outcome);
    void noteProgress(std::int64_t received, std::int64_t expected);  // on the transfer's worker
    void reportProgress();                                              // on the delegate queue
    bool isCancelled();

    const URLRequest request_;
    const URLSessionConfiguration configuration_;
    const DispatchQueue delegateQueue_;
    Completion completion_;

    std::mutex mutex_;  // guards the three below; held only for a moment
    bool started_ = false;
    bool cancelled_ = false;
    CURLM* multi_ = nullptr;

    ProgressHandler progressHandler_;
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> expected_{transferSizeUnknown};
    std::atomic<bool> progressPosted_{false};
    std::atomic<bool> delivered_{false};
};
