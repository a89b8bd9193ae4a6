/*
 * Registers a sink that appends the chosen channel's texts to a store, which the query methods
 * read under the store's mutex.
 */
#include "Platform/Foundation/LogCapture.h"

#include <algorithm>

// The sink captures the store rather than `this`, so a write still running after the destructor
// has a live place to append to.
LogCapture::LogCapture(LogChannel channel)
    : sink_(Log::addSink([channel, store = store_](LogChannel c, std::string_view text) {
          if (c != channel) return;
          std::lock_guard lock(store->mutex);
          store->entries.emplace_back(text);
      })) {}

LogCapture::~LogCapture() { Log::removeSink(sink_); }

std::vector<std::string> LogCapture::entries() const {
    std::lock_guard lock(store_->mutex);
    return store_->entries;
}

std::string LogCapture::text() const {
    std::string all;
    for (const auto& e : entries()) all += e;
    return all;
}

// Searches the joined text, so a fragment split across two entries is found here, while count()
// misses it.
bool LogCapture::contains(std::string_view fragment) const { return text().find(fragment) != std::string::npos; }

std::size_t LogCapture::count(std::string_view fragment) const {
    auto all = entries();
    // An entry holding the fragment twice counts once.
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& e) {
        return e.find(fragment) != std::string::npos;
    }));
}

void LogCapture::clear() {
    std::lock_guard lock(store_->mutex);
    store_->entries.clear();
}
