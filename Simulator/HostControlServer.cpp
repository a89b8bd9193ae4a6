/*
 * Serves a Unix socket from one thread: it accepts a client, reads its line, finds the route for
 * the first word and writes back the status and output. The handler runs on the global dispatch
 * queue while the serving thread waits for its reply. mutex_ guards the route table, and each
 * entry's own mutex guards its handler; the table is unlocked before a handler runs, so a slow one
 * does not block adding routes. A Route keeps a plain pointer to the server, so the server must
 * outlive it.
 */
#include "Simulator/HostControlServer.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Simulator/HostControlConnection.h"

#include <cerrno>
#include <cstring>
#include <future>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRequestLimit = 4096;

}  // namespace

// Held while the handler answers, so that a route ending meanwhile waits for it.
struct HostControlServer::Route::Entry {
    std::mutex answering;
    Handler handler;

    Answer answer(const std::string& request) {
        std::lock_guard lock(answering);
        // The route may have ended after the table lookup; the shared entry still exists then, but
        // its handler has been cleared.
        if (!handler) return {kUnknownRequest, "unknown request\n"};
        try {
            return handler(request);
        } catch (const std::exception& error) {
            return {1, std::string(error.what()) + "\n"};
        }
    }
};

HostControlServer::Route::Route(HostControlServer& server, std::string word, std::shared_ptr<Entry> entry)
    : server_(&server), word_(std::move(word)), entry_(std::move(entry)) {}

HostControlServer::Route::~Route() {
    if (!entry_) return;  // moved from
    {
        std::lock_guard lock(server_->mutex_);
        // A later route for the same word replaces the entry, and the end of the older route must
        // not remove the newer one.
        if (auto found = server_->routes_.find(word_); found != server_->routes_.end() && found->second == entry_)
            server_->routes_.erase(found);
    }
    // Waits for a running answer. A handler must therefore not end its own route, as its thread
    // already holds this mutex.
    std::lock_guard lock(entry_->answering);
    entry_->handler = nullptr;
}

HostControlServer::HostControlServer(fs::path path, std::chrono::milliseconds clientBound)
    : path_(std::move(path)), clientBound_(clientBound) {
    // bind fails if the path exists, so a socket file left by an earlier run has to go first.
    fs::remove(path_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.native().size() >= sizeof address.sun_path) throw std::runtime_error("host state path too long for a socket");
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0) {
        // A constructor that throws gets no destructor call, so the descriptor is closed here.
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("cannot open the simulated host's control socket");
    }
    server_ = std::thread([this] { serve(); });
}

HostControlServer::~HostControlServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    server_.join();
    fs::remove(path_);
}

HostControlServer::Route HostControlServer::route(std::string word, Handler handler) {
    auto entry = std::make_shared<Route::Entry>();
    entry->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    routes_[word] = entry;
    return Route(*this, std::move(word), std::move(entry));
}

// The answer is made on a queue the clock knows of, so this thread never
// holds virtual time back.
std::string HostControlServer::answer(const std::string& request) {
    std::shared_ptr<Route::Entry> entry;
    {
        std::lock_guard lock(mutex_);
        // "camera list" looks up "camera"; without a space, find gives npos and the whole request
        // is the word.
        if (auto found = routes_.find(request.substr(0, request.find(' '))); found != routes_.end()) entry = found->second;
    }
    std::promise<Answer> reply;
    auto result = reply.get_future();
    // The locals are captured by reference, which relies on the get below keeping this frame in
    // place until the reply is set.
    DispatchQueue::global().async([&] {
        reply.set_value(entry ? entry->answer(request) : Answer{kUnknownRequest, "unknown request\n"});
    });
    const Answer answer = result.get();
    return std::to_string(answer.status) + "\n" + answer.output;
}

void HostControlServer::serve() {
    for (;;) {
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR) continue;
            return;  // closed
        }
        HostControlConnection connection(client, clientBound_);
        std::string request;
        // A line that is late, broken off or too long gets no reply; the connection just closes at
        // the end of this pass.
        if (connection.readLine(request, kRequestLimit) == HostControlConnection::Result::done) {
            const std::string reply = answer(request);
            connection.renewBound();  // the client waited for our work, not the other way round
            connection.writeAll(reply);
        }
    }
}
