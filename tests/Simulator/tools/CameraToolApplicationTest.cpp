#include "Platform/Foundation/ChildProcess.h"
#include "Platform/Foundation/Process.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

constexpr const char* kWarning = "Multiple devices detected! Please use only one device.";

// The texts of the visible widgets of the visible windows in a window dump.
void collectShown(const nlohmann::json& widget, std::vector<std::string>& texts) {
    if (!widget.value("visible", false)) return;
    for (const char* key : {"text", "title"})
        if (widget.contains(key) && widget[key].is_string()) texts.push_back(widget[key].get<std::string>());
    if (widget.contains("children"))
        for (const auto& child : widget["children"]) collectShown(child, texts);
}

// The built application started as a person starts it, in a process of its
// own, on a simulated Mac in a fresh root folder. It runs on the wall clock,
// so every wait here is on what it does (its window dump replaced, its log
// growing, its end), each within a generous bound.
class RunningApplication {
public:
    explicit RunningApplication(std::vector<std::string> arguments) {
        const char* build = std::getenv("STELVANE_BUILD_DIR");
        if (!build) throw std::runtime_error("run by ctest, which names the build tree");
        const fs::path program = fs::path(build) / "app" / "Stelvane_Body";
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment_.set(name, (folder_.path() / name).string());
        environment_.set("XDG_RUNTIME_DIR", runtime_.path().string());
        environment_.set("QT_QPA_PLATFORM", "offscreen");
        environment_.set("STELVANE_WINDOW_DUMP", dumpFile().string());
        environment_.set("STELVANE_WINDOW_DUMP_AFTER", "0");
        arguments.insert(arguments.begin(), {"--root", root().string()});
        events_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(events_, folder_.path().c_str(), IN_MOVED_TO | IN_MODIFY);
        const int log = ::open(logFile().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int error = ChildProcess::spawn(program.string(), arguments, {nothing, log, log}, pid_);
        ::close(log);
        ::close(nothing);
        if (error != 0) throw std::runtime_error("cannot start " + program.string());
        ended_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }
    ~RunningApplication() {
        if (!hasEnded()) {
            ::kill(pid_, SIGTERM);
            if (!waitFor([] { return false; }, 60s)) ::kill(pid_, SIGKILL);
        }
        if (pid_ > 0) ChildProcess::reap(pid_);
        ::close(ended_);
        ::close(events_);
    }
    RunningApplication(const RunningApplication&) = delete;
    RunningApplication& operator=(const RunningApplication&) = delete;

    fs::path root() const { return folder_.path() / "root"; }
    const fs::path& runtimeFolder() const { return runtime_.path(); }
    std::string log() const {
        std::ifstream in(logFile());
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Waits until the windows show what `shows` looks for in their texts.
    bool waitUntilShown(const std::function<bool(const std::vector<std::string>&)>& shows,
                        std::chrono::seconds bound = 120s) {
        const auto deadline = steady_clock::now() + bound;
        // The first dump comes once the application listens for the signal asking for more.
        if (!dumped_ && !waitFor([this] { return dumped_; }, bound)) return false;
        for (;;) {
            dumped_ = false;
            ::kill(pid_, SIGUSR1);
            if (!waitFor([this] { return dumped_; }, remaining(deadline))) return false;
            if (shows(shownTexts())) return true;
            // A change usually logs a line, but the window may still be drawing what the last
            // line announced: look again after the next line or a second, whichever comes first.
            logGrew_ = false;
            waitFor([this] { return logGrew_; }, std::min(remaining(deadline), std::chrono::milliseconds(1s)));
            if (hasEnded() || remaining(deadline) == 0ms) return false;
        }
    }
    bool waitUntilShown(const std::string& text) {
        return waitUntilShown([&](const auto& texts) { return std::ranges::count(texts, text) > 0; });
    }

    // Ends it as a polite kill does; its exit status.
    int terminate() {
        ::kill(pid_, SIGTERM);
        waitFor([] { return false; }, 60s);
        return hasEnded() ? ChildProcess::reap(std::exchange(pid_, -1)) : -1;
    }

private:
    fs::path dumpFile() const { return folder_.path() / "windows.json"; }
    fs::path logFile() const { return folder_.path() / "app.log"; }
    static std::chrono::milliseconds remaining(steady_clock::time_point deadline) {
        return std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now()));
    }
    bool hasEnded() const {
        pollfd ended{ended_, POLLIN, 0};
        return pid_ < 0 || ::poll(&ended, 1, 0) > 0;
    }
    std::vector<std::string> shownTexts() const {
        std::ifstream in(dumpFile());
        const auto dump = nlohmann::json::parse(in, nullptr, false);
        std::vector<std::string> texts;
        if (dump.is_object() && dump.contains("windows"))
            for (const auto& window : dump["windows"]) collectShown(window, texts);
        return texts;
    }

    // Takes the folder's events until `done` holds; false when the bound
    // passes or the application ends first.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
        const auto deadline = steady_clock::now() + bound;
        while (!done()) {
            pollfd ready[] = {{events_, POLLIN, 0}, {ended_, POLLIN, 0}};
            if (::poll(ready, 2, static_cast<int>(remaining(deadline).count())) <= 0) return false;
            if (ready[1].revents) return false;
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(events_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len ? event->name : "";
                if ((event->mask & IN_MOVED_TO) && name == dumpFile().filename()) dumped_ = true;
                if ((event->mask & IN_MODIFY) && name == logFile().filename()) logGrew_ = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

    ScopedEnvironment environment_;
    TemporaryFolder folder_;
    TemporaryFolder runtime_;
    int events_ = -1;
    int ended_ = -1;
    pid_t pid_ = -1;
    bool dumped_ = false;
    bool logGrew_ = false;
};

Process::Outcome camera(const std::vector<std::string>& arguments) {
    const char* build = std::getenv("STELVANE_BUILD_DIR");
    return Process::run({(fs::path(build ? build : ".") / "app" / "simulated-tools" / "camera").string(), arguments});
}

// The application and the tool as a person runs them, each a process of its own.
TEST(CameraToolWithTheApplication, PlugsASecondCameraAndPullsItOutWhileTheApplicationRuns) {
    RunningApplication application({"--camera", "KV7488", "--cloud"});
    ASSERT_TRUE(application.waitUntilShown("KV7488B1000123")) << application.log();

    const auto plugged = camera({"plug", "KV7454"});  // the one Mac running
    EXPECT_EQ(plugged.status, 0) << plugged.errorOutput;
    EXPECT_EQ(plugged.output, "KV7454S0005401\n");
    EXPECT_TRUE(application.waitUntilShown(kWarning)) << application.log();
    const auto listed = camera({"--root", application.root().string(), "list"});
    EXPECT_EQ(listed.output, "KV7488B1000123 KV7488 -\nKV7454S0005401 KV7454 locked+encrypted\n");

    const auto pulled = camera({"unplug", "KV7454S0005401"});
    EXPECT_EQ(pulled.status, 0) << pulled.errorOutput;
    EXPECT_TRUE(application.waitUntilShown([](const std::vector<std::string>& texts) {
        return std::ranges::count(texts, "KV7488B1000123") > 0 && std::ranges::count(texts, kWarning) == 0;
    })) << application.log();
    const auto again = camera({"unplug", "KV7454S0005401"});
    EXPECT_EQ(again.status, 64);
    EXPECT_EQ(again.errorOutput, "camera: no camera with unique id \"KV7454S0005401\" is plugged in\n");

    EXPECT_EQ(application.terminate(), 0) << application.log();
    const auto gone = camera({"list"});
    EXPECT_EQ(gone.status, 64);
    EXPECT_EQ(gone.errorOutput, "camera: no simulated Mac runs (start the application, or give --root FOLDER)\n");
}

}  // namespace
