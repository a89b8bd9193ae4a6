/*
 * Checks the breadcrumb log and crash report of CrashReporter, and the starting rules of
 * UsageCrashService. The reporter tests begin with an empty folder, point the reporter at it,
 * leave breadcrumbs through Log and then read the files back. They cover a real crash in a child
 * process, a disk that refuses writes, trimming of the log, paths occupied by something else, and
 * reports written while another thread adds breadcrumbs. The reporter is one per process, so each
 * test configures it anew.
 */
#include "Platform/CrashReporting/CrashReporter.h"
#include "Platform/CrashReporting/UsageCrashService.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The process number keeps test programs that run side by side apart. The folder is only removed,
// not created, so leftovers of an earlier test are gone.
std::filesystem::path freshFolder() {
    auto folder = std::filesystem::temp_directory_path() / ("crash-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

TEST(CrashReporter, KeepsBreadcrumbsAndWritesTheLastOnACrash) {
    auto folder = freshFolder();
    CrashReporter::configure(folder);
    // More breadcrumbs than memory keeps: the recent list holds just the newest, while the file
    // still has the first one.
    for (int i = 0; i < 100; ++i) Log::breadcrumb("step " + std::to_string(i));
    auto recent = CrashReporter::recentBreadcrumbs();
    ASSERT_EQ(recent.size(), CrashReporter::kKeptBreadcrumbs);
    EXPECT_EQ(recent.back(), "step 99");
    EXPECT_NE(FileManager::defaultManager().contents(CrashReporter::breadcrumbFile()).find("step 0\n"), std::string::npos);

    // The crash happens in a child, so the handler really runs but the test program survives.
    pid_t child = fork();
    if (child == 0) {
        std::raise(SIGSEGV);
        // Reached only if the signal did not end the child; the exit is then a normal one and the
        // check on the status fails. _exit also skips the exit handlers inherited from the test
        // program.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child makes sure the report is finished before it is read.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    auto report = FileManager::defaultManager().contents(CrashReporter::crashReportFile());
    EXPECT_NE(report.find("step 99\n"), std::string::npos);
    // Step 35 is the 65th breadcrumb counted back from step 99, so the report may hold at most the
    // newest 64.
    EXPECT_EQ(report.find("step 35\n"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// Reads the file byte for byte; one that cannot be opened gives an empty text.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Files may grow no further than they are while it lives, as on a full disk.
class FullDisk {
public:
    explicit FullDisk(std::uintmax_t size) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of this signal ends the process. Ignored, it lets the write fail with
        // an error, as on a full disk.
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered; the hard one stays, so the old value can be set again
        // without special rights. The limit holds for the whole process.
        limit.rlim_cur = size;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        // The limit is lifted before the signal gets its old action back, so no write can meet the
        // limit while the signal would kill the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }

private:
    rlimit saved_{};
    void (*savedSignal_)(int);
};

TEST(CrashReporter, ABreadcrumbTheDiskRefusedIsWrittenWithTheNext) {
    auto folder = freshFolder();
    CrashReporter::configure(folder);
    LogCapture console(LogChannel::Console);
    Log::breadcrumb("before");
    {
        // The limit equals the present size of the log, so not even one more byte fits.
        const FullDisk full(std::filesystem::file_size(CrashReporter::breadcrumbFile()));
        Log::breadcrumb("while full");
        Log::breadcrumb("still full");
    }
    // Two breadcrumbs were refused, but the warning appears once and not for each of them.
    EXPECT_EQ(console.count("Breadcrumbs are not written to " + CrashReporter::breadcrumbFile().string()), 1u)
        << console.text();
    Log::breadcrumb("after");
    // The refused breadcrumbs were kept and are written ahead of the new one, in their old order.
    EXPECT_EQ(contents(CrashReporter::breadcrumbFile()), "before\nwhile full\nstill full\nafter\n");
    std::filesystem::remove_all(folder);
}

TEST(CrashReporter, TheLogKeepsItsNewestMegabyteInWholeLines) {
    auto folder = freshFolder();
    CrashReporter::configure(folder);
    const std::string filler(1000, 'x');
    // Each line takes a little over 1000 bytes, so the loop writes about three million in all and
    // forces the log to be trimmed.
    for (int i = 0; i < 3000; ++i) Log::breadcrumb("crumb " + std::to_string(i) + " " + filler);
    const std::string log = contents(CrashReporter::breadcrumbFile());
    EXPECT_LE(log.size(), CrashReporter::kLogLimit);
    // Trimming may leave the log shorter than its limit, but by no more than 70 KiB.
    EXPECT_GE(log.size(), CrashReporter::kLogLimit - 70 * 1024);
    // The cut must fall between two lines: the log starts with the beginning of a breadcrumb, not
    // with the rest of one.
    EXPECT_TRUE(log.starts_with("crumb ")) << log.substr(0, 20);
    EXPECT_TRUE(log.ends_with("crumb 2999 " + filler + "\n"));
    std::filesystem::remove_all(folder);
}

TEST(CrashReporter, WritesNeitherFileThroughALinkNorIntoAnythingButARegularFile) {
    namespace fs = std::filesystem;
    struct Case {
        const char* planted;
        std::function<void(const fs::path&)> plant;
        const char* reason;
    };
    // The link points at a neighbouring file, which a careless write would change. Opening a FIFO
    // for writing can block when nobody reads it, so a wrong implementation could hang here. The
    // last column is the text the log must give as the reason.
    const Case cases[] = {
        {"a link", [](const fs::path& at) { fs::create_symlink(at.parent_path() / "victim", at); }, "it is a link"},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "not a regular file"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "Is a directory"},
    };
    for (const Case& c : cases) {
        auto folder = freshFolder();
        fs::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before anything is planted.
        std::ofstream(folder / "victim") << "precious";
        c.plant(folder / "breadcrumbs.log");
        c.plant(folder / "last-crash.log");
        LogCapture console(LogChannel::Console);
        CrashReporter::configure(folder);
        Log::breadcrumb("kept in memory");
        CrashReporter::writeCrashReport();
        EXPECT_EQ(contents(folder / "victim"), "precious") << c.planted;
        // Both paths are planted and both are tried, yet the reason may appear only once.
        EXPECT_EQ(console.count(std::string(c.reason)), 1u) << c.planted << ": " << console.text();
        EXPECT_EQ(CrashReporter::recentBreadcrumbs().back(), "kept in memory");

        // Removes the planted thing itself; for a link that is the link and not its target. The
        // breadcrumb held back so far is then written together with the next one.
        fs::remove(folder / "breadcrumbs.log");
        Log::breadcrumb("written once the path is free");
        EXPECT_EQ(contents(folder / "breadcrumbs.log"), "kept in memory\nwritten once the path is free\n") << c.planted;
        fs::remove_all(folder);
    }
}

// Whenever the handler runs, it finds one whole report, while breadcrumbs keep coming.
TEST(CrashReporter, TheCrashReportIsWholeAtEveryInstant) {
    auto folder = freshFolder();
    CrashReporter::configure(folder);
    const auto crumb = [](int i) { Log::breadcrumb("crumb " + std::to_string(i)); };
    // Fills the memory first, so that from the writer's first breadcrumb on each new one pushes
    // out an old one while reports are being made.
    for (int i = 0; i < static_cast<int>(CrashReporter::kKeptBreadcrumbs); ++i) crumb(i);
    std::atomic<bool> done{false};
    // A jthread joins when it is destroyed, even if a fatal check leaves the test early. The flag
    // and the helper it refers to are declared before it and so outlive it.
    std::jthread writer([&] {
        for (int i = CrashReporter::kKeptBreadcrumbs; i < 3000; ++i) crumb(i);
        done = true;
    });
    int reports = 0;
    // The second condition guarantees one report even if the writer finishes before the loop
    // starts.
    while (!done || reports == 0) {
        CrashReporter::writeCrashReport();
        ++reports;
        std::istringstream report(contents(CrashReporter::crashReportFile()));
        std::string line;
        ASSERT_TRUE(std::getline(report, line));
        ASSERT_EQ(line, "Last breadcrumbs:");
        int previous = -1;
        while (std::getline(report, line)) {
            ASSERT_TRUE(line.starts_with("crumb ")) << line;
            const int number = std::stoi(line.substr(6));
            if (previous >= 0) {
                // Within one report the numbers must rise by exactly one. A gap, a repeat or a
                // mixture of two reports breaks the run, for example 70 followed by 72.
                ASSERT_EQ(number, previous + 1) << "report " << reports;
            }
            previous = number;
        }
        // Still -1 if the report had only its heading, so a report without breadcrumbs fails.
        ASSERT_GE(previous, 0);
    }
    std::filesystem::remove_all(folder);
}

TEST(UsageCrashService, StartsOnlyWithAUuidSecretAndNeverLogsIt) {
    using Service = UsageCrashService::Service;
    LogCapture system(LogChannel::System);
    // Clears the state of the service, so that a start made earlier in the process cannot affect
    // the checks.
    UsageCrashService::reset();
    EXPECT_FALSE(UsageCrashService::start("not-a-secret", {Service::Analytics, Service::Crashes}));
    EXPECT_FALSE(UsageCrashService::isStarted());
    // The refusal may be logged, but without the text that was passed in.
    EXPECT_FALSE(system.contains("not-a-secret"));
    EXPECT_TRUE(UsageCrashService::start("0d9f2b7e-4c61-4e0a-9a3c-5f1e2d7b8c90", {Service::Analytics, Service::Crashes}));
    EXPECT_EQ(UsageCrashService::startedServices(), (std::vector<Service>{Service::Analytics, Service::Crashes}));
}

}  // namespace
