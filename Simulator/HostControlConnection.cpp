/*
 * Moves bytes over a Unix stream socket under a single deadline, set on construction and put off
 * only by renewBound. Both transfer loops first let waitFor poll for the time that is left, then
 * make a non-blocking recv or send. Progress does not extend the deadline, so a peer that trickles
 * bytes still runs out of time. The object owns its descriptor and closes it at the end; a move
 * leaves -1 behind, which the destructor skips.
 */
#include "Simulator/HostControlConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

using Result = HostControlConnection::Result;
using std::chrono::steady_clock;

HostControlConnection::HostControlConnection(int socket, std::chrono::milliseconds bound)
    : socket_(socket), bound_(bound), deadline_(steady_clock::now() + bound) {}

std::optional<HostControlConnection> HostControlConnection::connect(const std::filesystem::path& path,
                                                                    std::chrono::milliseconds bound) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero, so one exactly as long as sun_path is
    // refused instead of being cut short.
    if (path.native().size() >= sizeof address.sun_path) return std::nullopt;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // Owns the descriptor from here, so the failing return below closes it. The deadline also
    // starts here, so time spent connecting counts.
    HostControlConnection connection(fd, bound);
    // A host whose queue of waiting clients is full keeps connect waiting, up
    // to the send time-out.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound);
    // The fraction goes into its own field, as tv_usec must stay below a million: 2500 ms becomes
    // 2 s and 500000 µs.
    const timeval limit{.tv_sec = seconds.count(),
                        .tv_usec = std::chrono::duration_cast<std::chrono::microseconds>(bound - seconds).count()};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
    return connection;
}

HostControlConnection::~HostControlConnection() {
    if (socket_ >= 0) ::close(socket_);
}

HostControlConnection::HostControlConnection(HostControlConnection&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), bound_(other.bound_), deadline_(other.deadline_) {}

Result HostControlConnection::waitFor(short events) const {
    for (;;) {
        // Rounded up, so the last fraction of a millisecond still waits 1 ms instead of counting
        // as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - steady_clock::now());
        if (left.count() <= 0) return Result::timedOut;
        pollfd ready{.fd = socket_, .events = events, .revents = 0};
        // The cap keeps a long bound within poll's int. A poll that ends with nothing ready goes
        // round again, and only the deadline check above decides on a time-out.
        const int n = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        // A hang-up or socket error also counts as ready; the recv or send that follows reports
        // it.
        if (n > 0) return Result::done;
        if (n < 0 && errno != EINTR) return Result::failed;
    }
}

Result HostControlConnection::read(std::string& text, std::size_t limit, bool toLineEnd) {
    char buffer[4096];
    for (;;) {
        if (const Result ready = waitFor(POLLIN); ready != Result::done) return ready;
        // A line is read a byte at a time, so nothing after it is taken.
        const std::size_t wanted = toLineEnd ? 1 : sizeof buffer;
        const ssize_t n = ::recv(socket_, buffer, wanted, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return Result::failed;
        // The peer's close is the expected end for readToEnd, but cuts a line off before its
        // newline.
        if (n == 0) return toLineEnd ? Result::failed : Result::done;
        if (toLineEnd && buffer[0] == '\n') return Result::done;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > limit) return Result::failed;
    }
}

Result HostControlConnection::readLine(std::string& line, std::size_t limit) { return read(line, limit, true); }

Result HostControlConnection::readToEnd(std::string& text, std::size_t limit) { return read(text, limit, false); }

Result HostControlConnection::writeAll(std::string_view text) {
    while (!text.empty()) {
        if (const Result ready = waitFor(POLLOUT); ready != Result::done) return ready;
        const ssize_t n = ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Result::failed;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return Result::done;
}

void HostControlConnection::renewBound() { deadline_ = steady_clock::now() + bound_; }
