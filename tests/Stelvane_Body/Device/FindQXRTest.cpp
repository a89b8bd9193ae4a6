/*
 * Runs FindQXR against a simulated camera and checks how long it waits, how it reports, and who
 * owns the service it hands over. The completion stores an Outcome from a background queue while
 * the test thread pumps the main loop until one appears. Each test then pumps ten more seconds, so
 * a second completion would show up as an extra outcome.
 */
#include "Stelvane_Body/Device/FindQXR.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "tests/Stelvane_Body/Device/CameraRegistryFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// The wait polls USBWatcherHandler::shared(), so the watcher tells that one here.
class FindQXRTest : public CameraRegistryFixture {
protected:
    // The shared handler outlives a test, so counts and dictionary entries from an earlier one
    // have to be reset before the wait reads them.
    void SetUp() override {
        CameraRegistryFixture::SetUp();
        auto& shared = *USBWatcherHandler::shared();
        shared.deviceCnt = -1;
        shared.webcamCnt = 0;
        shared.deviceIsKV7489Dic.clear();
    }
    void TearDown() override {
        CameraRegistryFixture::TearDown();
        auto& shared = *USBWatcherHandler::shared();
        std::lock_guard guard(shared.lock);
        shared.service.reset();
    }

    struct Outcome {
        bool found = false;
        io_service_t service = 0;
        // Taken inside the completion, so the pumping that follows a report doesn't shift the
        // measured time.
        Clock::Time at{};
        bool onBackgroundQueue = false;
    };

    void find() {
        FindQXR([this](bool found, io_service_t service) {
            std::lock_guard lock(mutex);
            outcomes.push_back({found, service, Clock::shared().now(),
                                DispatchQueue::global(QoS::background).isCurrent() && !MainLoop::isMainThread()});
        });
    }
    // Returns a copy made under the mutex, since the completion may append from its own thread
    // while the main loop's condition is looking.
    std::vector<Outcome> reported() {
        std::lock_guard lock(mutex);
        return outcomes;
    }
    // The 60 s limit has to stay above the 50 s after which FindQXR gives up, or the failing case
    // would never be seen.
    bool runUntilReported() {
        return MainLoop::runUntil([&] { return !reported().empty(); }, 60s);
    }

    std::mutex mutex;
    std::vector<Outcome> outcomes;
};

TEST_F(FindQXRTest, ReportsTheServiceAtTheFirstLookAfterTheDriverCameBackWithAReferenceOfItsOwn) {
    const auto camera = plug("QXRKEV");
    watcher = std::make_unique<USBWatcher>(USBWatcherHandler::shared());
    waitPastQuickRemoval();

    const auto start = Clock::shared().now();
    find();
    const std::size_t handles = IOObjectLiveHandleCount();
    // With looks one second apart, those at 1, 2 and 3 s miss a driver that returns after 3.5 s.
    // The look at 4 s finds it, which gives four counter lines.
    reEnumerator.reboot(camera, 3500ms);
    ASSERT_TRUE(runUntilReported());
    MainLoop::runFor(10s);
    const auto outcome = reported();
    ASSERT_EQ(outcome.size(), 1u);
    EXPECT_TRUE(outcome[0].found);
    EXPECT_EQ(outcome[0].at - start, 4s);
    EXPECT_TRUE(outcome[0].onBackgroundQueue);
    EXPECT_EQ(console.count("FindQXR timerCounter = "), 4u);

    // The handler lets go of the service, as a removal or the next wait does;
    // the handle given to the completion keeps working until its owner releases it.
    {
        auto& shared = *USBWatcherHandler::shared();
        std::lock_guard guard(shared.lock);
        shared.service.reset();
    }
    std::array<std::uint8_t, 4> reply{};
    EXPECT_TRUE(readCommand(outcome[0].service, 0x28, reply.data(), reply.size()));
    EXPECT_FALSE(console.contains("IOServiceOpen returned"));
    std::uint64_t reportedId = 0, currentId = 0;
    EXPECT_EQ(IORegistryEntryGetRegistryEntryID(outcome[0].service, &reportedId), KERN_SUCCESS);
    // The temporary from find() lives until the end of this statement, so its handle is still
    // valid during the call.
    IORegistryEntryGetRegistryEntryID(DriverService::find(serialOf(*camera)).get(), &currentId);
    EXPECT_EQ(reportedId, currentId) << "the driver service matched after the reboot";
    // The completion's receiver owns this reference. Only after this release can the count match
    // the one taken while the wait was still looking.
    IOObjectRelease(outcome[0].service);
    EXPECT_EQ(IOObjectLiveHandleCount(), handles);
}

TEST_F(FindQXRTest, GivesUpAfterFiftySecondsWithoutACamera) {
    // No watcher is created in this test, so the handler isn't told of the plugged camera and the
    // wait runs to its end.
    const auto camera = plug("QXRKEV");
    {
        auto& shared = *USBWatcherHandler::shared();
        std::lock_guard guard(shared.lock);
        shared.service = DriverService::find(serialOf(*camera));
    }
    const auto start = Clock::shared().now();
    find();
    {
        auto& shared = *USBWatcherHandler::shared();
        std::lock_guard guard(shared.lock);
        // Checked before the main loop runs: a service left from earlier must be gone once FindQXR
        // returns, or it could be reported as a fresh find.
        EXPECT_FALSE(shared.service) << "cleared before the wait";
    }
    ASSERT_TRUE(runUntilReported());
    MainLoop::runFor(10s);
    const auto outcome = reported();
    ASSERT_EQ(outcome.size(), 1u);
    EXPECT_FALSE(outcome[0].found);
    EXPECT_EQ(outcome[0].service, 0u);
    EXPECT_EQ(outcome[0].at - start, 50s);
    EXPECT_TRUE(outcome[0].onBackgroundQueue);
    EXPECT_EQ(console.count("FindQXR timerCounter = "), 50u);
    EXPECT_TRUE(console.contains("FindQXR timerCounter = 50\n"));
}

}  // namespace
