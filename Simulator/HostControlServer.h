#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The simulated host's control socket, through which the stand-in tools and
// the `camera` tool reach it from their own processes. A request is one line;
// its first word chooses who answers it. The answer is the exit status on one
// line, then what the tool prints. Clients are served one at a time, each
// given `clientBound` to send its request and again to take the answer, so
// one that stalls holds the others back no longer, and the host's own work is
// never counted against a client.
class HostControlServer {
public:
    struct Answer {
        int status = 0;
        std::string output;
    };
    using Handler = std::function<Answer(const std::string& request)>;

    // Answered to a request nobody takes.
    static constexpr int kUnknownRequest = 64;

    // Throws std::runtime_error when the socket cannot be opened at `path`.
    HostControlServer(std::filesystem::path path, std::chrono::milliseconds clientBound);
    ~HostControlServer();
    HostControlServer(const HostControlServer&) = delete;
    HostControlServer& operator=(const HostControlServer&) = delete;

    // Requests whose first word is the route's go to its handler while the
    // route lives; its end waits for an answer under way.
    class Route {
    public:
        Route(Route&&) noexcept = default;
        Route& operator=(Route&&) = delete;
        ~Route();

    private:
        friend class HostControlServer;
        struct Entry;
        Route(HostControlServer& server, std::string word, std::shared_ptr<Entry> entry);

        HostControlServer* server_;
        std::string word_;
        std::shared_ptr<Entry> entry_;
    };
    [[nodiscard]] Route route(std::string word, Handler handler);

private:
    void serve();
    std::string answer(const std::string& request);

    const std::filesystem::path path_;
    const std::chrono::milliseconds clientBound_;
    int listener_ = -1;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Route::Entry>> routes_;
    std::thread server_;
};
