#pragma once

#include "Platform/Foundation/Log.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Records what one channel receives while it lives (for tests and tools).
class LogCapture {
public:
    explicit LogCapture(LogChannel channel);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> entries() const;
    std::string text() const;  // all entries joined
    bool contains(std::string_view fragment) const;
    std::size_t count(std::string_view fragment) const;  // entries containing it
    void clear();

private:
    struct Store {
        std::mutex mutex;
        std::vector<std::string> entries;
    };
    // Shared with the sink, which a writer on another thread may still be running.
    std::shared_ptr<Store> store_ = std::make_shared<Store>();
    Log::SinkId sink_;
};
