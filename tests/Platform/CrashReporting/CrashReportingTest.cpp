#include "Platform/CrashReporting/CrashReporter.h"
#include "Platform/CrashReporting/UsageCrashService.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::filesystem::path freshFolder() {
    auto folder = std::filesystem::temp_directory_path() / ("crash-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

TEST(CrashReporter, KeepsBreadcrumbsAndWritesTheLastOnACrash) {
    auto folder = freshFolder();
    CrashReporter::configure(folder);
    for (int i = 0; i < 100; ++i) Log::breadcrumb("step " + std::to_string(i));
    auto recent = CrashReporter::recentBreadcrumbs();
    ASSERT_EQ(recent.size(), CrashReporter::kKeptBreadcrumbs);
    EXPECT_EQ(recent.back(), "step 99");
    EXPECT_NE(FileManager::defaultManager().contents(CrashReporter::breadcrumbFile()).find("step 0\n"), std::string::npos);

    pid_t child = fork();
    if (child == 0) {
        std::raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    auto report = FileManager::defaultManager().contents(CrashReporter::crashReportFile());
    EXPECT_NE(report.find("step 99\n"), std::string::npos);
    EXPECT_EQ(report.find("step 35\n"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(UsageCrashService, StartsOnlyWithAUuidSecretAndNeverLogsIt) {
    using Service = UsageCrashService::Service;
    LogCapture system(LogChannel::System);
    UsageCrashService::reset();
    EXPECT_FALSE(UsageCrashService::start("not-a-secret", {Service::Analytics, Service::Crashes}));
    EXPECT_FALSE(UsageCrashService::isStarted());
    EXPECT_FALSE(system.contains("not-a-secret"));
    EXPECT_TRUE(UsageCrashService::start("0d9f2b7e-4c61-4e0a-9a3c-5f1e2d7b8c90", {Service::Analytics, Service::Crashes}));
    EXPECT_EQ(UsageCrashService::startedServices(), (std::vector<Service>{Service::Analytics, Service::Crashes}));
}

}  // namespace
