#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The crash-report client. Once configured it keeps the breadcrumbs the
// application writes (the Log's breadcrumb channel) in a log file, the newest
// up to kLogLimit, and when the process crashes it writes the most recent ones
// to a crash report beside it. Both files are written only as regular files,
// never through a link. A breadcrumb the log cannot take (a full disk) is
// written with the next one; a console line says why, once a streak.
class CrashReporter {
public:
    static constexpr std::size_t kKeptBreadcrumbs = 64;
    static constexpr std::size_t kLogLimit = 1024 * 1024;

    // Into "CrashReports" in the application's support folder.
    static void configure();
    static void configure(const std::filesystem::path& folder);
    static bool isConfigured();

    static std::filesystem::path breadcrumbFile();
    static std::filesystem::path crashReportFile();
    static std::vector<std::string> recentBreadcrumbs();

    // What the crash handler writes; callable directly (tests, fatal errors).
    static void writeCrashReport();
};
