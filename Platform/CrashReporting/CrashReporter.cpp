#include "Platform/CrashReporting/CrashReporter.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

#include <array>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace {

constexpr std::size_t kReportCapacity = 32 * 1024;
constexpr std::array kFatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

struct State {
    std::mutex mutex;
    bool configured = false;
    std::filesystem::path folder;
    std::deque<std::string> recent;
    std::ofstream log;
};

State& state() {
    static State* s = new State();
    return *s;
}

// Prepared ahead, so the signal handler only has to open and write.
char gReportPath[4096];
char gReport[kReportCapacity];
volatile std::size_t gReportLength = 0;

void prepareReportLocked(const State& s) {
    std::string text = "Last breadcrumbs:\n";
    for (const auto& crumb : s.recent) text += crumb + "\n";
    if (text.size() > kReportCapacity) text.erase(0, text.size() - kReportCapacity);
    gReportLength = 0;
    std::memcpy(gReport, text.data(), text.size());
    gReportLength = text.size();
}

void record(std::string_view crumb) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.recent.emplace_back(crumb);
    if (s.recent.size() > CrashReporter::kKeptBreadcrumbs) s.recent.pop_front();
    s.log << crumb << '\n' << std::flush;
    prepareReportLocked(s);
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
    {
        std::lock_guard lock(s.mutex);
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        s.folder = folder;
        s.log = std::ofstream(folder / "breadcrumbs.log", std::ios::app);
        std::string report = (folder / "last-crash.log").string();
        std::strncpy(gReportPath, report.c_str(), sizeof gReportPath - 1);
        prepareReportLocked(s);
        if (s.configured) return;
        s.configured = true;
    }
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
    return state().folder / "breadcrumbs.log";
}

std::filesystem::path CrashReporter::crashReportFile() { return gReportPath; }

std::vector<std::string> CrashReporter::recentBreadcrumbs() {
    std::lock_guard lock(state().mutex);
    return {state().recent.begin(), state().recent.end()};
}

void CrashReporter::writeCrashReport() {
    if (gReportPath[0] == '\0') return;
    int fd = ::open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t length = gReportLength;
    ssize_t ignored = ::write(fd, gReport, length);
    (void)ignored;
    ::close(fd);
}
