/*
 * Checks how a camera is traced from its serial to its driver service, its disk and its mounted
 * volume, and how the alert settings are written to a file on that volume. The CameraDisks fixture
 * plugs cameras into a simulated host and adds a model for each to the shared device list, where
 * volumePath notes the mount point. Services come back as counted handles that the receiver must
 * release, so several tests compare the live handle count before and after.
 */
#include "Stelvane_Body/Device/DeviceInfoManager.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Device/DiskDriver_Parameter.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRModel.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

TEST(DeviceInfoManager, ChoosesTheEqualSerialElseTheOnlyOneContainingTheText) {
    using Serials = std::vector<std::string>;
    struct Case {
        Serials serials;
        std::string text;
        std::optional<std::size_t> chosen;
    };
    // An equal serial wins over one that merely contains the text: S1 picks index 0 from S1 and
    // S12, and 1 when they are swapped. Without an equal one, a single containing serial is taken,
    // as S12 for S1 beside S3; two of them give none. Empty text matches nothing, not even an
    // empty serial, and case counts.
    const Case cases[] = {
        {{"S1", "S12"}, "S1", 0},     {{"S12", "S1"}, "S1", 1},       {{"S12", "S3"}, "S1", 0},
        {{"S12", "S13"}, "S1", {}},   {{"S12", "S13"}, "S12", 0},     {{"S1", "S12"}, "", {}},
        {{""}, "", {}},               {{"QXR-AB12"}, "AB12", 0},      {{"S12"}, "s12", {}},
        {{}, "S1", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceInfoManager::chooseSerial(c.serials, c.text), c.chosen) << c.text;

    // The capture starts after the table, whose ambiguous case would otherwise add the same line.
    LogCapture console(LogChannel::Console);
    DeviceInfoManager::chooseSerial({"S12", "S13"}, "S1");
    EXPECT_EQ(console.text(), "Several cameras match serial S1; none is chosen\n");
}

// A host with cameras plugged in and known to the USB watcher's list.
class CameraDisks : public testing::Test {
protected:
    void SetUp() override { host.loadDriver(); }
    void TearDown() override { deviceModelList().clear(); }

    std::shared_ptr<VirtualCamera> plug(const std::string& serial, const std::string& volume = "QXRCAM",
                                        bool partitioned = true) {
        VirtualCamera::Identity identity;
        identity.serialNumber = serial;
        identity.volumeName = volume;
        identity.partitioned = partitioned;
        auto camera = std::make_shared<VirtualCamera>(identity);
        host.plug(camera);
        // Models are added in plugging order, so deviceModelList()[0] is the first camera plugged
        // by the test.
        deviceModelList().push_back(std::make_shared<QXRModel>(serial));
        return camera;
    }
    // Takes over the caller's reference and releases it, so a service found just for this call
    // leaks no handle.
    std::string serialOf(io_service_t service) const {
        auto serial = manager.registryProperty(service, "USB Serial Number");
        IOObjectRelease(service);
        return serial.value_or("none");
    }
    std::string bsdNameOf(const std::string& serial) const {
        const io_service_t service = manager.findDriverService(serial);
        auto name = manager.registryProperty(service, "BSD Name");
        IOObjectRelease(service);
        return name.value_or("none");
    }
    // Nothing is percent-encoded here, so this fits volume names without spaces or other
    // characters a URL must escape.
    std::string fileURL(const VirtualCamera& camera) const {
        return "file://" + host.volumeFolder(camera).string() + "/";
    }

    SimulatedHost host;
    DeviceInfoManager& manager = deviceInfoManager();
};

TEST_F(CameraDisks, FindsTheDriverServiceOfTheNamedCameraAndReleasesTheRest) {
    // S12 comes first so that a search stopping at the first serial containing S1 would return the
    // wrong camera.
    plug("S12");
    plug("S1");
    const auto handles = IOObjectLiveHandleCount();

    EXPECT_EQ(serialOf(manager.findDriverService("S1")), "S1");
    EXPECT_EQ(serialOf(manager.findDriverService("S12")), "S12");
    for (const char* none : {"", "S", "S123", "X"}) EXPECT_EQ(manager.findDriverService(none), 0u) << none;
    EXPECT_EQ(IOObjectLiveHandleCount(), handles);
}

TEST_F(CameraDisks, ADriverServiceHoldsItsReferenceUntilItGoesOrHandsItOn) {
    plug("S12");
    plug("S1");
    const auto handles = IOObjectLiveHandleCount();
    {
        DriverService byId = DriverService::find("S1");
        ASSERT_TRUE(byId);
        EXPECT_EQ(manager.registryProperty(byId.get(), "USB Serial Number"), "S1");
        DriverService moved = std::move(byId);
        EXPECT_FALSE(byId);
        // Assigning over a held service must release it: S1's handle goes, the new one comes, and
        // the count stays one above the start.
        moved = DriverService::atIndex(0);
        EXPECT_TRUE(moved);
        EXPECT_EQ(IOObjectLiveHandleCount(), handles + 1);
        EXPECT_FALSE(DriverService::find(""));
        EXPECT_FALSE(DriverService::atIndex(2));

        DriverService second;
        {
            const DriverService first = DriverService::find("S1");
            // retained takes a reference of its own, so second stays usable when first releases
            // its own at the end of this scope.
            second = DriverService::retained(first.get());
        }
        EXPECT_EQ(manager.registryProperty(second.get(), "USB Serial Number"), "S1") << "valid after the first went";
        EXPECT_FALSE(DriverService::retained(0));
    }
    EXPECT_EQ(IOObjectLiveHandleCount(), handles);
    // release hands the reference to serialOf, which frees it; the wrapper then has nothing left
    // to release.
    EXPECT_EQ(serialOf(DriverService::find("S12").release()), "S12");
    EXPECT_EQ(IOObjectLiveHandleCount(), handles);
}

TEST_F(CameraDisks, ReadsTextPropertiesBelowTheServiceAndTheSerialAbove) {
    plug("QXR0001");
    const io_service_t service = manager.findDriverService("QXR0001");
    ASSERT_NE(service, 0u);

    const auto bsdName = manager.registryProperty(service, "BSD Name");
    ASSERT_TRUE(bsdName);
    // The search for s starts after the four letters of disk, which contain one themselves; a name
    // such as disk4s1 would be a partition and fail.
    EXPECT_TRUE(bsdName->starts_with("disk") && bsdName->find('s', 4) == std::string::npos) << *bsdName;
    EXPECT_EQ(manager.registryProperty(service, "USB Serial Number"), "QXR0001");
    EXPECT_FALSE(manager.registryProperty(service, "USB Vendor Name"));  // above, and not the serial
    EXPECT_FALSE(manager.registryProperty(service, "Whole"));            // below, but not a text
    EXPECT_FALSE(manager.registryProperty(service, "No Such Key"));
    IOObjectRelease(service);
}

TEST_F(CameraDisks, VolumeOnThePartitionThenTheWholeDiskThenNone) {
    plug("QXR0001", "BODY CAM 1");
    auto whole = plug("QXR0002", "WHOLE", false);
    const std::string partition = "/dev/" + bsdNameOf("QXR0001") + "s1";
    const std::string disk = "/dev/" + bsdNameOf("QXR0002");

    // On the main thread this call also stores the device path in the model's mountPoint, which
    // the next check reads.
    EXPECT_EQ(manager.volumePath("QXR0001"), "file://" + host.root().string() + "/Volumes/BODY%20CAM%201/");
    EXPECT_EQ(deviceModelList()[0]->mountPoint, partition);
    EXPECT_EQ(manager.devicePath("QXR0001"), partition);

    EXPECT_EQ(manager.volumePath("QXR0002"), fileURL(*whole));
    EXPECT_EQ(deviceModelList()[1]->mountPoint, disk);
    EXPECT_EQ(manager.devicePath("QXR0002"), disk);
    EXPECT_EQ(manager.devicePath("QXR0002", 1), disk);
    EXPECT_FALSE(manager.devicePath("QXR0002", 2));

    host.toolState().unmount(partition);
    // Emptied by hand so that the check below shows that a failed lookup stores nothing.
    deviceModelList()[0]->mountPoint = "";
    EXPECT_FALSE(manager.volumePath("QXR0001"));
    EXPECT_FALSE(manager.devicePath("QXR0001"));
    EXPECT_EQ(deviceModelList()[0]->mountPoint, "");
    EXPECT_FALSE(manager.volumePath("QXR0003"));
}

TEST_F(CameraDisks, AWorkerLeavesTheMountPointToTheMainThread) {
    auto camera = plug("QXR0001");
    std::optional<std::string> volume;
    // The join ends the worker before volume is read. The mount point is still empty then, since
    // its update waits for the main loop.
    Thread([&] { volume = manager.volumePath("QXR0001"); }).join();
    EXPECT_EQ(volume, fileURL(*camera));
    EXPECT_EQ(deviceModelList()[0]->mountPoint, "");
    MainLoop::runUntilIdle();
    EXPECT_EQ(deviceModelList()[0]->mountPoint, manager.devicePath("QXR0001"));
}

// A record whose UID names a plugged-in camera, with its alert settings.
std::shared_ptr<DiskDriver_Parameter> alertRecord(const std::string& model, const std::string& uid,
                                                  std::array<std::int64_t, 4> alerts) {
    auto record = std::make_shared<DiskDriver_Parameter>();
    record->ModelName = model;
    record->UID = uid;
    record->DeviceParam = std::make_shared<sDeviceParam>();
    auto& settings = *record->DeviceParam;
    // The order matches the digits in the file: STEALTH, LED, BUZZERSWITCH, VIBRATOR.
    settings.STEALTH = alerts[0];
    settings.LED = alerts[1];
    settings.BUZZERSWITCH = alerts[2];
    settings.VIBRATOR = alerts[3];
    return record;
}

std::optional<std::string> contents(const std::filesystem::path& file) {
    const FileManager& files = FileManager::defaultManager();
    if (!files.fileExists(file)) return std::nullopt;
    return files.contents(file);
}

TEST_F(CameraDisks, ConfigFileHoldsTheAlertDigitsOfTheThreeModels) {
    struct Case {
        const char* model;
        std::array<std::int64_t, 4> alerts;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {"KV7434", {1, 0, 0, -1}, "100-1\n"},
        {"KV7488", {0, 1, 1, 0}, "0110\n"},
        {"KV7489", {1, 1, 1, 1}, "1111\n"},
        {"QXREMV", {0, 1, 1, 0}, std::nullopt},
        {"KV7482", {0, 1, 1, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string serial = std::string("QXR") + c.model;
        // The space, # and % must be escaped in the volume's URL, so the writer has to decode it
        // to reach the folder.
        auto camera = plug(serial, std::string("CAM #1 %") + c.model);
        const auto system = host.volumeFolder(*camera) / "SYSTEM";
        std::filesystem::create_directories(system);
        // The older text is longer than the new, so a write that did not truncate would leave a
        // tail. For the other models no file is made beforehand, and none may appear.
        if (c.file) std::ofstream(system / "QKConfig.ini") << "an older and longer file";
        LogCapture console(LogChannel::Console);

        alertRecord(c.model, serial, c.alerts)->writeDeviceConfigFile();

        EXPECT_EQ(contents(system / "QKConfig.ini"), c.file) << c.model;
        if (c.file) {
            EXPECT_EQ(console.text(), "Set " + c.file->substr(0, c.file->size() - 1) + " to ini result: success\n");
        }
    }
}

TEST_F(CameraDisks, ConfigFileNeedsEverythingAndFollowsNoLink) {
    auto camera = plug("QXR0001");
    const auto volume = host.volumeFolder(*camera);
    const auto outside = host.root() / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "QKConfig.ini") << "host file";
    LogCapture console(LogChannel::Console);

    // Each of these three lacks one thing needed, and each returns without a log line.
    auto noSettings = alertRecord("KV7434", "QXR0001", {1, 0, 0, 0});
    noSettings->DeviceParam.reset();
    noSettings->writeDeviceConfigFile();
    auto noUID = alertRecord("KV7434", "QXR0001", {1, 0, 0, 0});
    noUID->UID.reset();
    noUID->writeDeviceConfigFile();
    alertRecord("KV7434", "QXR0009", {1, 0, 0, 0})->writeDeviceConfigFile();  // no such camera
    EXPECT_EQ(console.text(), "");

    const auto record = alertRecord("KV7434", "QXR0001", {1, 0, 0, 0});
    record->writeDeviceConfigFile();  // no SYSTEM folder: none is made
    EXPECT_FALSE(std::filesystem::exists(volume / "SYSTEM"));

    std::filesystem::create_directory_symlink(outside, volume / "SYSTEM");
    record->writeDeviceConfigFile();
    // This removes the link itself, not the folder it points to.
    std::filesystem::remove(volume / "SYSTEM");
    std::filesystem::create_directories(volume / "SYSTEM");
    // Now the folder is real and the file is the link; this too must be refused, leaving the link
    // in place.
    std::filesystem::create_symlink(outside / "QKConfig.ini", volume / "SYSTEM" / "QKConfig.ini");
    record->writeDeviceConfigFile();

    EXPECT_EQ(contents(outside / "QKConfig.ini"), "host file");
    EXPECT_TRUE(std::filesystem::is_symlink(volume / "SYSTEM" / "QKConfig.ini"));
    const auto lines = console.entries();
    // One line for each of the three attempts with the complete record: folder missing, folder a
    // link, file a link.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Set 1000 to ini result: No such file or directory\n");
    for (const auto& line : lines) {
        EXPECT_TRUE(line.starts_with("Set 1000 to ini result: ")) << line;
        EXPECT_EQ(line.find("success"), std::string::npos) << line;
    }
}

}  // namespace
