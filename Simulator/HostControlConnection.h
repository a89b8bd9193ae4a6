#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// One exchange on the simulated host's control socket, between the host and a
// stand-in tool, all of it within a bound from the start (or from a renewal):
// the peer is another process, so a peer that stalls is given up on the wall
// clock, not on the run-time clock. Writing to a peer that has gone never raises SIGPIPE.
class HostControlConnection {
public:
    enum class Result { done, timedOut, failed };

    // Takes over a connected socket (the host's side, from accept).
    HostControlConnection(int socket, std::chrono::milliseconds bound);
    // The tool's side; none when nothing listens at `path` within the bound.
    static std::optional<HostControlConnection> connect(const std::filesystem::path& path,
                                                        std::chrono::milliseconds bound);
    ~HostControlConnection();
    HostControlConnection(HostControlConnection&& other) noexcept;
    HostControlConnection& operator=(HostControlConnection&&) = delete;
    HostControlConnection(const HostControlConnection&) = delete;

    // One line without its newline; failed when the peer leaves first or the
    // line grows past `limit`.
    Result readLine(std::string& line, std::size_t limit);
    // Everything until the peer closes; failed past `limit`.
    Result readToEnd(std::string& text, std::size_t limit);
    Result writeAll(std::string_view text);
    // Gives the peer the whole bound again from now, so that time spent
    // between two steps on this side is not counted against the peer.
    void renewBound();

private:
    Result waitFor(short events) const;
    Result read(std::string& text, std::size_t limit, bool toLineEnd);

    int socket_;
    std::chrono::milliseconds bound_;
    std::chrono::steady_clock::time_point deadline_;
};
