/*
 * Feeds match and terminate events to USBEventManager and checks the registry they maintain: the
 * device list, the parameter records and the count of plugged-in cameras. Tests plug virtual
 * cameras and register them with match(), or write entries directly with enter() when the camera
 * need not exist, and then compare keys() and the console lines. Waiting is measured on the shared
 * Clock, on which hideBSDNames() also schedules the return of a disk's name.
 */
#include "Stelvane_Body/Device/USBEventManager.h"

#include "Platform/Kernel/IOMedia.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "tests/Stelvane_Body/Device/CameraRegistryFixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr const char* kPlaceholder = USBEventManager::kPlaceholderSerial;

class USBEventManagerTest : public CameraRegistryFixture {
protected:
    // Registers the camera as the watcher does when its driver service is matched.
    void match(const std::string& serial, int index = 0) {
        const DriverService service = DriverService::find(serial);
        // A failed assertion leaves this helper but not the test, whose own checks then find the
        // camera unregistered.
        ASSERT_TRUE(service);
        USBEventManager::handleMatchEvent(service.get(), index, serial);
    }

    // Registry entries for cameras that need not be on the bus.
    static void enter(const std::vector<TrDeviceEntry>& entries) {
        // Fills the list, the records and the count together, as a removal takes from all three.
        // The caller supplies the indexes, which should continue from the entries already in the
        // list.
        for (const auto& entry : entries) {
            trDevice().change([&](auto& list) { list.push_back(entry); });
            SNBSD2DevicePar().change(
                [&](auto& records) { records[entry.key()] = std::make_shared<DiskDriver_Parameter>(); });
            PlugInDeviceCnt().change([](int& count) { ++count; });
        }
    }
    // Gives the entries in list order as key@index, so one comparison covers membership, order and
    // numbering. The key is the serial followed by the BSD name, if there is one.
    static std::vector<std::string> keys() {
        std::vector<std::string> found;
        for (const auto& entry : trDevice().copy()) found.push_back(entry.key() + "@" + std::to_string(entry.index));
        return found;
    }

    // The camera's disks without their BSD names for a while.
    void hideBSDNames(const VirtualCamera& camera, Duration hiddenFor) {
        const auto device = host.usbDevice(camera);
        for (const auto& media : IOService::getMatchingServices(IOServiceMatching("IOMedia"))) {
            // Climbs from the disk towards the root of the service tree. Reaching the end without
            // meeting the camera's USB device means that the disk belongs to something else, and
            // it keeps its name.
            IOService* ancestor = media.get();
            while (ancestor && ancestor != device.get()) ancestor = ancestor->getProvider();
            if (!ancestor) continue;
            // The name is saved before it is removed because both the scheduled event and TearDown
            // put it back. The disk must still have one, so a camera's disks cannot be hidden
            // twice in a row.
            const PropertyValue name = *media->getProperty("BSD Name");
            media->removeProperty("BSD Name");
            hidden.emplace_back(media, name);
            shows.push_back(
                Clock::shared().scheduleAfter(hiddenFor, [media, name] { media->setProperty("BSD Name", name); }));
        }
    }
    void TearDown() override {
        // Events still pending, such as the one an hour ahead, are cancelled first so that they
        // cannot fire during a later test. Setting a name that has already returned changes
        // nothing.
        for (const auto event : shows) Clock::shared().cancel(event);
        for (const auto& [media, name] : hidden) media->setProperty("BSD Name", name);
        CameraRegistryFixture::TearDown();
    }

    std::vector<std::pair<OSSharedPtr<IOService>, PropertyValue>> hidden;
    std::vector<Clock::EventId> shows;
};

TEST_F(USBEventManagerTest, RegistersAGatheredCameraOnceUnderItsSerial) {
    const auto camera = plug("QXRKEV");
    const std::string serial = serialOf(*camera);
    const auto before = Clock::shared().now();
    match(serial, 3);
    ASSERT_TRUE(isRegistered(serial));
    EXPECT_EQ(keys(), std::vector<std::string>{serial + "@3"});
    EXPECT_EQ(PlugInDeviceCnt().copy(), 1);
    EXPECT_FALSE(isDeviceAdding);
    EXPECT_GT(lastDeviceChangeDate().load(), before);
    EXPECT_EQ(console.count("Match event serial number = " + serial), 1u);

    // The second match uses another index, so an entry that was replaced would show as @4 instead
    // of @3. An unchanged number of exchanges shows that the camera was not questioned again.
    const auto sent = firmwares[0]->exchanges().size();
    match(serial, 4);
    EXPECT_EQ(console.count("No add = " + serial), 1u);
    EXPECT_EQ(firmwares[0]->exchanges().size(), sent) << "no second gathering";
    EXPECT_EQ(keys(), std::vector<std::string>{serial + "@3"});
    EXPECT_EQ(PlugInDeviceCnt().copy(), 1);
    // The status posts are counted once the main loop has run; two matches must give one post,
    // since the second added nothing.
    MainLoop::runUntilIdle();
    EXPECT_EQ(statusPosts, 1);
}

TEST_F(USBEventManagerTest, ACameraWhoseGatheringFailsIsNotRegistered) {
    // One camera answers its commands but is turned down, while the other never finishes any
    // command. Both must leave the registry empty and isDeviceAdding false, but the message about
    // giving up belongs to the second alone.
    const struct {
        const char* profile;
        bool finishesCommands;
    } cases[] = {{"QXREMV-below-1.0", true}, {"QXRKEV", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const auto camera = plug(c.profile);
        // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and never end the
        // loop. For the camera that finishes its commands the condition is false at once.
        for (int code = 0; code <= 0xFF && !c.finishesCommands; ++code)
            camera->script().neverFinish(static_cast<std::uint8_t>(code));
        console.clear();
        const auto start = Clock::shared().now();
        match(serialOf(*camera));
        EXPECT_TRUE(trDevice().copy().empty());
        EXPECT_EQ(PlugInDeviceCnt().copy(), 0);
        EXPECT_FALSE(isDeviceAdding);
        EXPECT_EQ(console.count("Device_Info_Setting_Gather gives up"), c.finishesCommands ? 0u : 1u);
        EXPECT_LT(Clock::shared().now() - start, 2min) << "the main thread is given back after one command's wait";
        // The next case needs the bus without this camera.
        host.unplug(*camera);
    }
}

// No hiddenFor means that the name is there from the start. The rounds are the searches expected
// for the BSD name, whether or not one succeeds.
struct LateBSDName {
    std::optional<Duration> hiddenFor;
    std::size_t rounds;
    bool registered;
};

class PlaceholderSerialTest : public USBEventManagerTest, public ::testing::WithParamInterface<LateBSDName> {};

TEST_P(PlaceholderSerialTest, APlaceholderSerialCameraIsFoundByItsBSDNameInALaterRoundOrNotAtAll) {
    const LateBSDName& c = GetParam();
    const auto camera = plug("KV7482-placeholder-serial");
    ASSERT_EQ(serialOf(*camera), kPlaceholder);
    if (c.hiddenFor) hideBSDNames(*camera, *c.hiddenFor);
    LogCapture breadcrumbs(LogChannel::Breadcrumb);
    const auto start = Clock::shared().now();
    match(kPlaceholder);

    EXPECT_EQ(console.count("[Debug] USBEventManager getBSDName start"), c.rounds);
    EXPECT_EQ(breadcrumbs.count("USBEventManager getBSDName bsdName: "), c.rounds) << "one line a round";
    EXPECT_FALSE(isDeviceAdding);
    if (!c.registered) {
        EXPECT_TRUE(trDevice().copy().empty());
        EXPECT_LE(Clock::shared().now() - start, 10s) << "ten rounds of at most a second";
        // The checks below read the registered entry, which does not exist in this case.
        return;
    }
    const auto entries = trDevice().copy();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bsdName.rfind("disk", 0), 0u);
    // The search starts at position 4 to skip the "s" inside "disk". A partition such as disk4s1
    // would be caught at position 5, while disk4 passes.
    EXPECT_EQ(entries[0].bsdName.find('s', 4), std::string::npos) << "the whole disk comes first";
    EXPECT_TRUE(isRegistered(kPlaceholder + entries[0].bsdName));
    EXPECT_EQ(console.count("Device BSD Name = " + entries[0].bsdName), 1u);
    EXPECT_EQ(console.count(", Device file path0: " + entries[0].bsdName), 1u);
}

// With rounds of up to a second, a name hidden for 2.5 seconds is missed by the first two and
// found by the third. One hidden for an hour outlasts all ten, so the camera is given up.
INSTANTIATE_TEST_SUITE_P(Rounds, PlaceholderSerialTest,
                         ::testing::Values(LateBSDName{std::nullopt, 1, true}, LateBSDName{2500ms, 3, true},
                                           LateBSDName{1h, 10, false}));

TEST_F(USBEventManagerTest, AFormatOrAnUpgradeKeepsTheRecordOfACameraThatLeaves) {
    struct Case {
        std::optional<bool> isFormatBlock;
        std::optional<bool> isFWUpgradeBlock;
        bool kept;
    };
    const auto camera = plug("QXRKEV");
    const std::string serial = serialOf(*camera);
    for (const Case& c : {Case{true, std::nullopt, true}, Case{false, true, true}, Case{false, false, false},
                          Case{std::nullopt, std::nullopt, false}}) {
        // The first two cases keep the camera, so it is still registered for the case after them.
        // The third removes it, and the fourth has to match it again.
        if (!isRegistered(serial)) match(serial);
        changeFields(*parametersForKey(serial), [&](DiskDriver_Parameter& r) {
            r.isFormatBlock = c.isFormatBlock;
            r.isFWUpgradeBlock = c.isFWUpgradeBlock;
        });
        console.clear();
        resetSettingsTab = false;
        USBEventManager::handleTerminateEvent(0, serial);
        // The settings tab is reset even when the record is kept.
        EXPECT_TRUE(resetSettingsTab);
        EXPECT_EQ(isRegistered(serial), c.kept);
        EXPECT_EQ(console.count("No delete = " + serial), c.kept ? 1u : 0u);
        EXPECT_EQ(console.count("deletedIndex = 0"), c.kept ? 0u : 1u);
    }
}

TEST_F(USBEventManagerTest, RemovingACameraRenumbersTheOnesRegisteredAfterIt) {
    enter({{"A", "", 0}, {"B", "", 1}, {"C", "", 2}});
    // B leaves index 1, so C moves from 2 to 1 and A stays at 0.
    USBEventManager::handleTerminateEvent(0, "B");
    EXPECT_EQ(keys(), (std::vector<std::string>{"A@0", "C@1"}));
    EXPECT_FALSE(isRegistered("B"));
    EXPECT_EQ(PlugInDeviceCnt().copy(), 2);
    EXPECT_EQ(console.count("deletedIndex = 1"), 1u);

    // An unknown serial gives index -1 and must leave the list as it was.
    USBEventManager::handleTerminateEvent(0, "Z");
    EXPECT_EQ(console.count("deletedIndex = -1"), 1u);
    EXPECT_EQ(keys(), (std::vector<std::string>{"A@0", "C@1"}));
    // The count is forced to 0 while two cameras are still listed, so a plain decrement would give
    // -1.
    PlugInDeviceCnt().change([](int& count) { count = 0; });
    USBEventManager::handleTerminateEvent(0, "A");
    EXPECT_EQ(PlugInDeviceCnt().copy(), 0) << "never below 0";
}

TEST_F(USBEventManagerTest, ACameraWithoutSerialGoesAsTheOneNoDriverServiceHasAnyMore) {
    const std::string present = serialOf(*plug("QXRKEV"));
    enter({{present, "", 0}, {"GONE", "", 1}, {"OTHER", "", 2}});
    // Both GONE and OTHER lack a driver service, but one event removes one camera, the first such
    // entry in the list. OTHER then moves from 2 to 1.
    USBEventManager::handleTerminateEvent(0, "");
    EXPECT_EQ(keys(), (std::vector<std::string>{present + "@0", "OTHER@1"}));
    EXPECT_EQ(console.count("no serial deletedIndex = 1"), 1u);
}

TEST_F(USBEventManagerTest, APlaceholderSerialCameraGoesByItsBSDNameOrAsTheOneNoSuchServiceHas) {
    const auto camera = plug("KV7482-placeholder-serial");
    const DriverService service = DriverService::find(kPlaceholder);
    const std::string bsdName = USBEventManager::getBSDName(service.get());
    ASSERT_FALSE(bsdName.empty());
    // All three share the serial, so the BSD name alone tells them apart. The real disk is in the
    // middle, where removing the first or last entry by mistake would show.
    enter({{kPlaceholder, "disk9", 0}, {kPlaceholder, bsdName, 1}, {kPlaceholder, "disk8", 2}});

    // The handle is taken while the camera is plugged in and used again after it has left, so it
    // is released at the end of the test.
    const io_object_t departed = usbDeviceHandle(*camera);
    USBEventManager::handleTerminateEvent(service.get(), kPlaceholder);  // its disk is still below it
    const std::string placeholder = kPlaceholder;
    EXPECT_EQ(keys(), (std::vector<std::string>{placeholder + "disk9@0", placeholder + "disk8@1"}));

    enter({{kPlaceholder, bsdName, 2}});
    host.unplug(*camera);
    plug("KV7482-placeholder-serial");  // another one, on the same disk name
    // The departed camera no longer yields a name, so the entries are compared with the services
    // present. The new camera accounts for the entry with bsdName, and disk9 is the first without
    // a service, so it goes. The other two move to 0 and 1.
    USBEventManager::handleTerminateEvent(departed, kPlaceholder);  // has no disk below it any more
    EXPECT_EQ(console.count("Device BSD Name = \n"), 1u);
    EXPECT_EQ(keys(), (std::vector<std::string>{placeholder + "disk8@0", placeholder + bsdName + "@1"}));
    IOObjectRelease(departed);
}

}  // namespace
