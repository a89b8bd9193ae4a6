/*
 * Puts simulated cameras through arrivals, departures, mode switches and reboots, and checks what
 * a USB watcher and its handler leave behind: counters, entries, records, device models and
 * console lines. A typical test starts the watcher, plugs a camera, runs the main loop until its
 * serial is registered, waits past the time in which a removal can be ignored, and then lets the
 * camera go. Events after the start are handled on the main loop, so the shared state is checked
 * once that has run. Two parameterised suites cover the awkward moments: a removal right after
 * registration and one during the gathering.
 */
#include "Stelvane_Body/Device/USBWatcher.h"

#include "Stelvane_Body/Device/DriverService.h"
#include "tests/Stelvane_Body/Device/CameraRegistryFixture.h"
#include "tests/fixtures/ExportedHostState.h"
#include "tests/fixtures/FakeAnalytics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

class USBWatcherTest : public CameraRegistryFixture {};

TEST_F(USBWatcherTest, ACameraPresentAtLaunchIsAddedThenMatchedWhileTheWatcherIsMadeAndRegistered) {
    FakeAnalytics analytics("K8TEST");
    const auto camera = plug("QXRKEV");
    const std::string serial = serialOf(*camera);

    startWatcher();
    analytics.stop();
    // The main loop has not been run by the test yet, so both calls must have come from within
    // startWatcher, the added event ahead of the driver match.
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"deviceAdded", "driverMatched"}));
    // The counter stands one below the number of counted cameras: -1 with none, 0 with this one.
    EXPECT_EQ(handler->deviceCnt, 0);
    ASSERT_TRUE(isRegistered(serial));
    EXPECT_EQ(parametersForKey(serial)->ModelName, "QXRKEV");
    const auto entries = trDevice().copy();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].serial, serial);
    EXPECT_EQ(entries[0].bsdName, "");
    EXPECT_EQ(entries[0].index, 0);
    EXPECT_EQ(PlugInDeviceCnt().copy(), 1);
    EXPECT_FALSE(isDeviceAdding);
    ASSERT_EQ(deviceModelList().size(), 1u);
    const auto listed = model(serial);
    ASSERT_TRUE(listed && listed->usbInfo);
    EXPECT_EQ(listed->usbInfo->productId, 0x5000);
    EXPECT_EQ(listed->usbInfo->vendorName, "Velmora");
    EXPECT_NE(listed->usbInfo->locationId, 0u);
    EXPECT_FALSE(listed->isWebcamMode);
    {
        // The handler's lock covers the read of its service; the block gives it back before the
        // main loop runs again below.
        std::lock_guard guard(handler->lock);
        EXPECT_TRUE(handler->service);
    }
    EXPECT_EQ(console.count("Match event serial number = " + serial), 1u);

    MainLoop::runUntilIdle();
    EXPECT_GE(statusPosts, 2) << "one for the model, one for the record";
    ASSERT_TRUE(analytics.cloud.waitForRequests(1));
    const auto sent = analytics.cloud.requests("/mp/collect").at(0).json();
    EXPECT_EQ(sent["events"][0]["name"], "Device");
    EXPECT_EQ(sent["events"][0]["params"]["action"], "QXRKEV");
}

TEST_F(USBWatcherTest, APluggedCameraIsRegisteredAndItsDepartureUnregistersItWhateverItsUSBName) {
    const struct {
        std::optional<std::string> productName;  // absent: the profile's, which holds "QXR"
        int deviceCnt;                           // a name without "QXR" is counted neither way
    } cases[] = {{std::nullopt, 0}, {"Body Cam", -1}};
    // One watcher serves both cases, so the second starts from whatever the first left behind; the
    // checks after the unplugging prove that this is the empty state.
    startWatcher();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.productName.value_or("QXR"));
        // Both cases log the same kinds of line, so the counts of 1 below hold only if the lines
        // of the previous pass are gone.
        console.clear();
        const auto camera = plug("QXRKEV", c.productName);
        const std::string serial = serialOf(*camera);
        ASSERT_TRUE(runUntilRegistered(serial));
        EXPECT_NE(model(serial), nullptr);
        EXPECT_EQ(handler->deviceCnt, c.deviceCnt);
        // Moves the departure out of the time in which QuickRemovalTest shows that a removal can
        // be ignored.
        waitPastQuickRemoval();

        host.unplug(*camera);
        MainLoop::runUntilIdle();
        EXPECT_FALSE(isRegistered(serial));
        EXPECT_TRUE(trDevice().copy().empty());
        EXPECT_EQ(PlugInDeviceCnt().copy(), 0);
        EXPECT_TRUE(deviceModelList().empty());
        // Both cases end at -1 by different ways: the \"QXR\" name went up to 0 and comes down
        // again, while \"Body Cam\" never moved the counter.
        EXPECT_EQ(handler->deviceCnt, -1);
        EXPECT_TRUE(resetSettingsTab);
        EXPECT_EQ(console.count("Teriminate event serial number = " + serial), 1u);
        EXPECT_EQ(console.count("deletedIndex = 0"), 1u);
        std::lock_guard guard(handler->lock);
        EXPECT_FALSE(handler->service);
    }
}

TEST_F(USBWatcherTest, AWebcamIsCountedAndListedButNeverRegistered) {
    startWatcher();
    const auto camera = plug("QXRKEV");
    const std::string serial = serialOf(*camera);
    ASSERT_TRUE(runUntilRegistered(serial));
    waitPastQuickRemoval();
    model(serial)->isModeChanging = true;  // as the status row switches it

    reEnumerator.switchToWebcam(camera, 2s);
    // Waits on the webcam counter because a webcam is not registered, so waiting for the
    // registration of its serial would not end well. The counter starts at 0, unlike deviceCnt,
    // which starts at -1.
    ASSERT_TRUE(MainLoop::runUntil([&] { return handler->webcamCnt == 1; }, 10s));
    const auto listed = model(serial);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->isWebcamMode);
    // The arrival as a webcam ends the mode change that was marked on the model before the switch.
    EXPECT_FALSE(listed->isModeChanging);
    EXPECT_EQ(listed->usbInfo->productId, 0x8612);
    EXPECT_FALSE(isRegistered(serial));
    EXPECT_EQ(PlugInDeviceCnt().copy(), 0);
    EXPECT_EQ(handler->deviceCnt, -1);

    // The registration as a storage device has already logged its own match line; clearing lets
    // the count of 1 below speak for the way back alone.
    console.clear();
    reEnumerator.switchToMassStorage(camera, 2s);
    ASSERT_TRUE(runUntilRegistered(serial));
    EXPECT_EQ(handler->webcamCnt, 0);
    EXPECT_EQ(handler->deviceCnt, 0);
    EXPECT_EQ(console.count("Teriminate event"), 0u) << "a webcam leaving unregisters nothing";
    EXPECT_EQ(console.count("Match event serial number = " + serial), 1u);
    ASSERT_EQ(deviceModelList().size(), 1u);
    EXPECT_FALSE(model(serial)->isWebcamMode);
}

TEST_F(USBWatcherTest, ACameraComingBackToItsListedModelIsMountedAgainWhereItWas) {
    ExportedHostState tools;
    startWatcher();
    const auto camera = plug("QXRKEV");
    const std::string serial = serialOf(*camera);
    ASSERT_TRUE(runUntilRegistered(serial));
    ASSERT_TRUE(deviceInfoManager().volumePath(serial));
    const std::string mountPoint = model(serial)->mountPoint;
    // rfind with position 0 can match only at the very start, so a result of 0 means the mount
    // point begins with this text.
    EXPECT_EQ(mountPoint.rfind("/dev/disk", 0), 0u);
    waitPastQuickRemoval();
    // The model has to survive the absence for the camera to come back to it. An ordinary
    // unplugging, without this flag, empties the list, as the tests above show.
    model(serial)->isModeChanging = true;

    // Made after the first arrival, so that entry 0 below belongs to the reboot and not to the
    // setup.
    LogCapture system(LogChannel::System);
    reEnumerator.reboot(camera, 3500ms);
    ASSERT_TRUE(MainLoop::runUntil([&] { return handler->deviceCnt == 0; }, 10s));
    EXPECT_EQ(system.entries().at(0), "CMD Send: diskutil mount " + mountPoint);
    ASSERT_EQ(deviceModelList().size(), 1u);
    EXPECT_FALSE(model(serial)->isModeChanging);
    EXPECT_TRUE(runUntilRegistered(serial));
}

TEST_F(USBWatcherTest, ADeviceWhoseProductIdHolds7489GetsNoModelYetItsDriverServiceIsRegistered) {
    const auto camera = plug("QXRKEV");
    const std::string serial = serialOf(*camera);
    // The copied identity keeps the serial, so both devices answer to the same one and differ in
    // product id and volume name.
    VirtualCamera::Identity companion = camera->identity();
    companion.productId = 0x7489;
    companion.volumeName = "COMPANION";
    const auto other = std::make_shared<VirtualCamera>(companion);
    host.plug(other);

    const io_object_t device = usbDeviceHandle(*other);
    // No watcher runs in this test: the two handler calls are made by hand, in the order in which
    // a watcher delivers them.
    handler->deviceAdded(device);
    EXPECT_TRUE(handler->deviceIsKV7489Dic.at(serial));
    EXPECT_TRUE(deviceModelList().empty());
    handler->driverMatched(DriverService::find(serial).get());
    EXPECT_TRUE(deviceModelList().empty());
    EXPECT_TRUE(isRegistered(serial));
    IOObjectRelease(device);
}

TEST_F(USBWatcherTest, ADeviceIsReadWithItOpenOnlyForTheMomentAndOneThatWentGivesTheRegistrysIds) {
    const auto camera = plug("QXRKEV");
    const auto kernelDevice = host.usbDevice(*camera);
    const io_object_t device = usbDeviceHandle(*camera);
    // Counted after the test has taken its own device handle, so that handle is part of the
    // baseline and any surplus later comes from the read.
    const std::size_t handles = IOObjectLiveHandleCount();
    auto holder = OSMakeShared<IOService>();
    ASSERT_TRUE(kernelDevice->open(holder.get()));  // someone else holds it: the ids are read all the same

    const auto present = USBWatcher::usbDevice(device);
    ASSERT_TRUE(present);
    EXPECT_EQ(present->vendorId, 0xF5B7);
    EXPECT_EQ(present->productId, 0x5000);
    EXPECT_EQ(present->locationId, *kernelDevice->getProperty("locationID")->number());
    EXPECT_EQ(present->name, "QXR Camera QXRKEV");
    EXPECT_EQ(present->serialNr, serialOf(*camera));
    EXPECT_EQ(present->bsdPath, std::nullopt);
    // With the other holder gone, the next read has to open the device itself, which is what makes
    // the check for a closed device afterwards meaningful.
    kernelDevice->close(holder.get());
    EXPECT_TRUE(USBWatcher::usbDevice(device)) << "this time it opens the device itself";
    EXPECT_FALSE(kernelDevice->isOpen()) << "closed again after the read";
    EXPECT_EQ(IOObjectLiveHandleCount(), handles) << "its interfaces are released";
    EXPECT_EQ(console.count("Could not open device"), 0u);

    // The test's handle outlives the device, so vendor id, product id and serial can still be read
    // through it, while the location falls back to 0.
    host.unplug(*camera);
    const auto gone = USBWatcher::usbDevice(device);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->vendorId, 0xF5B7);
    EXPECT_EQ(gone->productId, 0x5000);
    EXPECT_EQ(gone->locationId, 0u) << "only the device itself knew it";
    EXPECT_EQ(USBWatcher::serialNumber(device), serialOf(*camera));
    IOObjectRelease(device);
}

TEST_F(USBWatcherTest, ManyPlugCyclesLeaveNoHandleAndNoChildProcessBehind) {
    ExportedHostState tools;
    // Taken before the watcher exists, so the handles the watcher holds count as well. That is why
    // it is reset before the comparison at the end.
    const std::size_t handles = IOObjectLiveHandleCount();
    startWatcher();
    const auto camera = plug("QXRKEV");
    const std::string serial = serialOf(*camera);
    for (int cycle = 0; cycle < 8; ++cycle) {
        ASSERT_TRUE(runUntilRegistered(serial)) << cycle;
        waitPastQuickRemoval();
        // True for cycles 1, 4 and 7, so marked and plain departures are mixed. Cycle 7 is the
        // last one, which means the camera returns to its kept model just before the final,
        // unmarked removal has to empty the list.
        if (cycle % 3 == 1) {  // comes back to its model and is mounted again
            // The result is dropped; the call matters for what it does on the way. The reboot test
            // makes the same call before it reads the model's mountPoint.
            deviceInfoManager().volumePath(serial);
            model(serial)->isModeChanging = true;
        }
        host.unplug(*camera);
        MainLoop::runUntilIdle();
        host.plug(camera);
    }
    ASSERT_TRUE(runUntilRegistered(serial));
    waitPastQuickRemoval();
    host.unplug(*camera);
    MainLoop::runUntilIdle();
    EXPECT_TRUE(deviceModelList().empty());
    EXPECT_EQ(handler->deviceCnt, -1);
    watcher.reset();
    EXPECT_EQ(IOObjectLiveHandleCount(), handles);
    // With WNOHANG a running child would give 0 and a finished one nobody waited for would give
    // its pid. Only -1 with ECHILD means that there is no child at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// One case of a quick removal: what is plugged in, whether the last camera returns, and whether
// its removal is expected to be ignored.
struct QuickRemoval {
    std::vector<std::string> profiles;  // plugged in this order; the last one leaves
    bool comesBack;                     // plugged in again before its removal is handled
    bool ignored;
};

class QuickRemovalTest : public USBWatcherTest, public ::testing::WithParamInterface<QuickRemoval> {};

TEST_P(QuickRemovalTest, ARemovalRightAfterARegistrationIsIgnoredOnlyForOneCameraListedThatCameStraightBack) {
    const QuickRemoval& c = GetParam();
    startWatcher();
    std::shared_ptr<VirtualCamera> last;
    for (const auto& profile : c.profiles) {
        last = plug(profile);
        ASSERT_TRUE(runUntilRegistered(serialOf(*last)));
    }
    const std::string serial = serialOf(*last);
    const int cameras = static_cast<int>(c.profiles.size());
    // Stops at 2.9 seconds after the last registration, which is still soon enough for the first
    // case below to have its removal ignored.
    MainLoop::runFor(2900ms);
    console.clear();

    host.unplug(*last);
    // The main loop does not run between the unplugging and this, so by the time the removal is
    // handled the camera is already back.
    if (c.comesBack) host.plug(last);
    MainLoop::runUntilIdle();
    EXPECT_EQ(isRegistered(serial), c.ignored);
    EXPECT_EQ(model(serial) != nullptr, c.ignored);
    EXPECT_EQ(PlugInDeviceCnt().copy(), c.ignored ? cameras : cameras - 1);
    if (c.ignored) {
        const auto lines = console.entries();
        // Guards the iterator arithmetic below, which would run past the end with fewer than two
        // lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 2),
                  (std::vector<std::string>{
                      "deviceRemoved(_:)\n",
                      "plug then remove device too fast..., suggest reopen application, if display abnormal\n"}));
        EXPECT_EQ(console.count("Teriminate event"), 0u);
        EXPECT_EQ(console.count("No add = " + serial), 1u) << "its return finds it registered";
    } else {
        // One camera has left and the counter stands one below the number of cameras: 1 - 2 gives
        // -1 with none left, 2 - 2 gives 0 with one left.
        EXPECT_EQ(handler->deviceCnt, cameras - 2);
    }
}

// Only the first case meets both conditions for being ignored. The second lacks the return, and in
// the third another camera is listed as well.
INSTANTIATE_TEST_SUITE_P(OneOrTwoCameras, QuickRemovalTest,
                         ::testing::Values(QuickRemoval{{"QXRKEV"}, true, true}, QuickRemoval{{"QXRKEV"}, false, false},
                                           QuickRemoval{{"KV7472", "QXRKEV"}, false, false}));

// The gathering holds the main thread, so a camera that leaves during it is
// handled afterwards, right after the registration has begun or ended.
struct LeavingWhileGathered {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
    // no blanks.
    const char* moment;
    // Gets the number of polls in an undisturbed gathering and picks one of them. With 10 polls
    // the three cases give 1, 5 and 10.
    std::size_t (*poll)(std::size_t pollsOfAGathering);  // the status poll after which it leaves
};

class LeavingWhileGatheredTest : public USBWatcherTest, public ::testing::WithParamInterface<LeavingWhileGathered> {
protected:
    // A snapshot of the state that an arrival changes and a departure must restore. One comparison
    // covers all six numbers, and the stream operator lets a failed check print them by name.
    struct Counts {
        int deviceCnt, webcamCnt, plugIn;
        std::size_t entries, records, models;
        bool operator==(const Counts&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Counts& c) {
            return out << "deviceCnt " << c.deviceCnt << ", webcamCnt " << c.webcamCnt << ", PlugInDeviceCnt "
                       << c.plugIn << ", entries " << c.entries << ", records " << c.records << ", models " << c.models;
        }
    };
    Counts counts() const {
        // The values follow the declaration order of Counts. Two neighbours of the same type could
        // be swapped here without the compiler noticing.
        return {handler->deviceCnt,     handler->webcamCnt,         PlugInDeviceCnt().copy(),
                trDevice().copy().size(), SNBSD2DevicePar().copy().size(), deviceModelList().size()};
    }
};

TEST_P(LeavingWhileGatheredTest, TheCameraIsRemovedAndGatheredAfreshWhenPluggedInAgain) {
    startWatcher();
    const Counts before = counts();
    const auto camera = plug("QXRALW");  // found at the first probe, so its gathering is short
    const std::string serial = serialOf(*camera);
    ASSERT_TRUE(runUntilRegistered(serial));
    // Measures a complete gathering first, because the moments to leave are chosen relative to its
    // number of polls.
    const std::size_t polls = camera->statusPolls();
    waitPastQuickRemoval();
    host.unplug(*camera);
    MainLoop::runUntilIdle();
    // An ordinary departure must already lead back to the starting state; otherwise the same
    // comparison after the interrupted gathering would prove nothing.
    ASSERT_EQ(counts(), before);

    camera->clearReceived();
    // Set before the camera is plugged in, so that it applies to the gathering started by that
    // arrival. Clearing what was received makes the poll count begin again at zero.
    camera->script().leaveAfterStatusPolls(static_cast<int>(GetParam().poll(polls)));
    host.plug(camera);
    MainLoop::runUntilIdle();
    // Confirms that the camera really left by itself; if it had stayed, the checks below would be
    // testing something else.
    ASSERT_FALSE(host.isPlugged(*camera));
    EXPECT_EQ(camera->statusPolls(), GetParam().poll(polls));
    EXPECT_FALSE(isRegistered(serial));
    EXPECT_EQ(model(serial), nullptr);
    EXPECT_EQ(counts(), before);
    {
        std::lock_guard guard(handler->lock);
        EXPECT_FALSE(handler->service);
    }

    console.clear();
    host.plug(camera);
    ASSERT_TRUE(runUntilRegistered(serial));
    EXPECT_EQ(console.count("No add = "), 0u);
    EXPECT_EQ(console.count("[Debug] Device_Info_Setting_Gather start"), 1u) << "gathered afresh";
    EXPECT_EQ(handler->deviceCnt, 0);
    EXPECT_EQ(PlugInDeviceCnt().copy(), 1);
    EXPECT_EQ(trDevice().copy().at(0).index, 0);
    EXPECT_NE(model(serial), nullptr);
}

// The first lambda spells out its return type because a plain 1 would make it return int, and it
// would then not convert to the function pointer in the struct.
INSTANTIATE_TEST_SUITE_P(
    Moments, LeavingWhileGatheredTest,
    ::testing::Values(LeavingWhileGathered{"AtTheFirstPoll", [](std::size_t) -> std::size_t { return 1; }},
                      LeavingWhileGathered{"InTheMiddle", [](std::size_t polls) { return polls / 2; }},
                      LeavingWhileGathered{"AfterTheLastRead", [](std::size_t polls) { return polls; }}),
    [](const auto& info) { return std::string(info.param.moment); });

}  // namespace
