/*
 * Hands each text first to the registered sinks, on the writing thread and in the order they were
 * added, then to the terminal if that channel's echo is on. The sink list is guarded by one mutex
 * and terminal output by another; the echo switches are atomics, read without a lock.
 */
#include "Platform/Foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Sinks {
    std::mutex mutex;
    // Shared pointers let a write that has already copied the list finish with a sink that is
    // removed meanwhile.
    std::vector<std::pair<Log::SinkId, std::shared_ptr<Log::Sink>>> list;
    Log::SinkId next = 1;
};

Sinks& sinks() {
    // Never deleted, so code that logs during static destruction still finds a live list.
    static Sinks* s = new Sinks();
    return *s;
}

// Indexed by the LogChannel value, so a new channel needs a further element here.
std::atomic<bool> gEcho[4] = {true, true, true, true};  // by channel

void echo(LogChannel channel, std::string_view text) {
    // Keeps prefix, text and newline of one message together when several threads write.
    static std::mutex terminal;
    std::lock_guard lock(terminal);
    if (channel == LogChannel::Console) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return;
    }
    const char* prefix = channel == LogChannel::System   ? "[system] "
                         : channel == LogChannel::Kernel ? "[kernel] "
                                                         : "[breadcrumb] ";
    std::fputs(prefix, stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
}

}  // namespace

void Log::write(LogChannel channel, std::string_view text) {
    std::vector<std::shared_ptr<Sink>> targets;
    {
        // Sinks are copied under the lock and called after it is released, so a sink may itself
        // log, add or remove sinks without deadlock.
        std::lock_guard lock(sinks().mutex);
        for (const auto& entry : sinks().list) targets.push_back(entry.second);
    }
    for (const auto& sink : targets) (*sink)(channel, text);
    if (gEcho[static_cast<int>(channel)].load()) echo(channel, text);
}

void Log::line(std::string_view text) {
    // Text and newline go out in one write, so a sink receives the line as a single entry.
    std::string withNewline(text);
    withNewline += '\n';
    console(withNewline);
}

Log::SinkId Log::addSink(Sink sink) {
    std::lock_guard lock(sinks().mutex);
    SinkId id = sinks().next++;
    sinks().list.emplace_back(id, std::make_shared<Sink>(std::move(sink)));
    return id;
}

void Log::removeSink(SinkId id) {
    std::lock_guard lock(sinks().mutex);
    std::erase_if(sinks().list, [id](const auto& entry) { return entry.first == id; });
}

void Log::setEcho(bool echo) {
    for (auto& channel : gEcho) channel = echo;
}

void Log::setEcho(LogChannel channel, bool echo) { gEcho[static_cast<int>(channel)] = echo; }
