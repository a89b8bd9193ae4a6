#include "Platform/CrashReporting/CrashReporter.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t kReportCapacity = 32 * 1024;
// A trimmed log keeps this much, so that it is trimmed once every 64 KB of breadcrumbs.
constexpr std::size_t kTrimmedLog = CrashReporter::kLogLimit - 64 * 1024;
constexpr std::array kFatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

struct State {
    std::mutex mutex;
    bool configured = false;
    std::filesystem::path folder;
    std::deque<std::string> recent;
    int log = -1;
    std::string unwritten;  // breadcrumbs the log has not taken yet
    bool failing = false;   // the last write failed (said once a streak)
};

State& state() {
    static State* s = new State();
    return *s;
}

// The crash handler reads the report that is published while the breadcrumbs
// go on filling the other one, so it always finds a whole report. While a
// handler reads, nothing is prepared: the next breadcrumb prepares it afresh.
struct Report {
    char text[kReportCapacity];
    std::size_t length = 0;
};
char gReportPath[4096];
Report gReports[2];
std::atomic<int> gPublished{0};
std::atomic<int> gReaders{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// The newest breadcrumbs that fit, whole, after the heading.
void prepareReportLocked(const State& s) {
    if (gReaders.load() > 0) return;
    const std::string heading = "Last breadcrumbs:\n";
    std::string crumbs;
    for (auto crumb = s.recent.rbegin(); crumb != s.recent.rend(); ++crumb) {
        if (heading.size() + crumbs.size() + crumb->size() + 1 > kReportCapacity) break;
        crumbs.insert(0, *crumb + "\n");
    }
    const std::string text = heading + crumbs;
    const int spare = 1 - gPublished.load();
    std::memcpy(gReports[spare].text, text.data(), text.size());
    gReports[spare].length = text.size();
    gPublished.store(spare);
}

std::filesystem::path logPath(const State& s) { return s.folder / "breadcrumbs.log"; }

std::string reasonOf(int error) {
    return error == ELOOP ? "it is a link, which is not followed" : std::strerror(error);
}

// Only a regular file that is no link; a FIFO planted there must not block.
int openRegular(const std::filesystem::path& path, int flags, std::string& problem) {
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = reasonOf(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = "it is not a regular file";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, flags);
    return fd;
}

// What is written leaves `text`, so that a retry writes only the rest.
bool writeAll(int fd, std::string& text, std::string& problem) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem = reasonOf(n < 0 ? errno : ENOSPC);
            return false;
        }
        text.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

// The newest whole lines of the log, no more than `room` bytes.
std::string tailOf(int fd, std::size_t size, std::size_t room) {
    const std::size_t start = size > room ? size - room : 0;
    std::string tail(size - start, '\0');
    const ssize_t n = ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(start));
    tail.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (start > 0) tail.erase(0, tail.find('\n') == std::string::npos ? tail.size() : tail.find('\n') + 1);
    return tail;
}

// When `incoming` would take the log past its limit, a fresh file with the
// newest lines takes its place (renamed over it, so it is always one or the other).
bool trimLocked(State& s, std::size_t incoming, std::string& problem) {
    struct stat status {};
    if (::fstat(s.log, &status) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size + incoming <= CrashReporter::kLogLimit) return true;
    const std::filesystem::path fresh = logPath(s).string() + ".new";
    ::unlink(fresh.c_str());
    const int fd = openRegular(fresh, O_RDWR | O_APPEND | O_EXCL, problem);
    if (fd < 0) return false;
    std::string tail = tailOf(s.log, size, kTrimmedLog > incoming ? kTrimmedLog - incoming : 0);
    if (!writeAll(fd, tail, problem) || ::rename(fresh.c_str(), logPath(s).c_str()) != 0) {
        if (problem.empty()) problem = std::strerror(errno);
        ::close(fd);
        ::unlink(fresh.c_str());
        return false;
    }
    ::close(s.log);
    s.log = fd;
    return true;
}

void closeLogLocked(State& s) {
    if (s.log >= 0) ::close(s.log);
    s.log = -1;
}

// Writes what the log has not taken yet; what fails stays for the next
// breadcrumb, which reopens the log (and checks again what is at its path).
// The problem, when this starts a streak of failures.
std::optional<std::string> writeUnwrittenLocked(State& s) {
    std::string problem;
    if (s.log < 0) s.log = openRegular(logPath(s), O_RDWR | O_APPEND, problem);  // read back when trimmed
    const bool written =
        s.log >= 0 && trimLocked(s, s.unwritten.size(), problem) && writeAll(s.log, s.unwritten, problem);
    if (!written) closeLogLocked(s);
    const bool startsStreak = !written && !s.failing;
    s.failing = !written;
    if (!startsStreak) return std::nullopt;
    return "Breadcrumbs are not written to " + logPath(s).string() + ": " + problem;
}

// Unwritten breadcrumbs are kept up to what the log itself would keep.
void keepUnwrittenLocked(State& s, std::string_view crumb) {
    s.unwritten.append(crumb);
    s.unwritten += '\n';
    if (s.unwritten.size() <= kTrimmedLog) return;
    const std::size_t cut = s.unwritten.find('\n', s.unwritten.size() - kTrimmedLog);
    s.unwritten.erase(0, cut == std::string::npos ? s.unwritten.size() : cut + 1);
}

void record(std::string_view crumb) {
    State& s = state();
    std::optional<std::string> problem;
    {
        std::lock_guard lock(s.mutex);
        s.recent.emplace_back(crumb);
        if (s.recent.size() > CrashReporter::kKeptBreadcrumbs) s.recent.pop_front();
        keepUnwrittenLocked(s, crumb);
        problem = writeUnwrittenLocked(s);
        prepareReportLocked(s);
    }
    if (problem) Log::line(*problem);
}

extern "C" void onFatalSignal(int signal) {
    CrashReporter::writeCrashReport();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::filesystem::path defaultFolder() {
    auto support = FileManager::defaultManager().urls(SearchPathDirectory::applicationSupportDirectory);
    auto identifier = Bundle::main() ? Bundle::main()->identifier() : std::nullopt;
    std::filesystem::path base = support.empty() ? FileManager::defaultManager().temporaryDirectory() : support.front();
    return base / identifier.value_or("Stelvane_Body") / "CrashReports";
}

}  // namespace

void CrashReporter::configure() { configure(defaultFolder()); }

void CrashReporter::configure(const std::filesystem::path& folder) {
    State& s = state();
    std::optional<std::string> problem;
    bool first = false;
    {
        std::lock_guard lock(s.mutex);
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        closeLogLocked(s);
        s.folder = folder;
        s.failing = false;
        problem = writeUnwrittenLocked(s);
        std::string report = (folder / "last-crash.log").string();
        std::strncpy(gReportPath, report.c_str(), sizeof gReportPath - 1);
        prepareReportLocked(s);
        first = !std::exchange(s.configured, true);
    }
    if (problem) Log::line(*problem);
    if (!first) return;
    Log::addSink([](LogChannel channel, std::string_view text) {
        if (channel == LogChannel::Breadcrumb) record(text);
    });
    for (int signal : kFatalSignals) std::signal(signal, onFatalSignal);
}

bool CrashReporter::isConfigured() {
    std::lock_guard lock(state().mutex);
    return state().configured;
}

std::filesystem::path CrashReporter::breadcrumbFile() {
    std::lock_guard lock(state().mutex);
    return logPath(state());
}

std::filesystem::path CrashReporter::crashReportFile() { return gReportPath; }

std::vector<std::string> CrashReporter::recentBreadcrumbs() {
    std::lock_guard lock(state().mutex);
    return {state().recent.begin(), state().recent.end()};
}

// Async-signal-safe: open, write and close, and atomics that need no lock.
void CrashReporter::writeCrashReport() {
    if (gReportPath[0] == '\0') return;
    gReaders.fetch_add(1);
    const Report& report = gReports[gPublished.load()];
    const int fd = ::open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            [[maybe_unused]] const ssize_t written = ::write(fd, report.text, report.length);
        }
        ::close(fd);
    }
    gReaders.fetch_sub(1);
}
