/*
 * Checks that a setting addressed by a camera's id reaches that camera alone, and that values
 * which cannot be sent are stopped beforehand. Two simulated cameras with deliberately similar
 * serials share one host. The tests compare the return value with the firmware's settings and its
 * count of writes, which separates a value the camera refused from one that was never sent. A full
 * gathering reads accepted values back.
 */
#include "Stelvane_Body/Settings/CameraSettingWrites.h"

#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "tests/fixtures/ProfiledCamera.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace CameraSettingWrites;

// Raw values count the zones from west to east, 0 for -12:00 up to 38 for +14:00, with 14 as zero
// offset. One step outside at either end, -1 or 39, gives an empty text.
TEST(TimeZoneOffsetText, ReadsTheCaseNamesAsOffsets) {
    const std::pair<long long, std::string> cases[] = {
        {0, "-12:00"}, {3, "-09:30"}, {13, "-01:00"}, {14, "+00:00"}, {23, "+05:45"},
        {29, "+08:45"}, {38, "+14:00"}, {39, ""},      {-1, ""},
    };
    for (const auto& [raw, text] : cases) EXPECT_EQ(timeZoneOffsetText(raw), text) << raw;
}

// Two KV7434 cameras on a host; the second one's serial holds the first one's unique id.
class CameraSettingWritesTest : public ::testing::Test {
protected:
    static CameraProfile withSerial(const std::string& serial) {
        CameraProfile profile = CameraProfile::named("KV7434");
        profile.serial = serial;
        return profile;
    }
    void SetUp() override {
        QXRCommand::rebuildCommandCache();
        host.loadDriver();
        first = std::make_unique<ProfiledCamera>(host, withSerial(uid));
        // Both cameras come from one profile and differ only in serial. A lookup content with a
        // serial that contains the id could pick this one, so the first camera's exact match has
        // to take precedence.
        second = std::make_unique<ProfiledCamera>(host, withSerial("X" + uid));
        first->firmware().clearExchanges();
        second->firmware().clearExchanges();
    }
    // Gives the command's code for these cameras. A name missing from their set throws, so a
    // misspelt command cannot pass as a refused write.
    std::uint8_t code(const char* command) const {
        return QXRCommand::commandDictionary(first->firmware().setName())->at(command);
    }
    static std::size_t writes(const ProfiledCamera& camera) {
        std::size_t count = 0;
        for (const auto& exchange : camera.firmware().exchanges())
            if (exchange.kind == VendorCommand::Kind::Write) ++count;
        return count;
    }

    const std::string uid = CameraProfile::named("KV7434").uid;
    // Declared before the cameras and therefore destroyed after them.
    SimulatedHost host;
    std::unique_ptr<ProfiledCamera> first;
    std::unique_ptr<ProfiledCamera> second;
};

TEST_F(CameraSettingWritesTest, AWrittenValueIsKeptAndReadBackByTheNextGathering) {
    const std::size_t handles = IOObjectLiveHandleCount();
    ASSERT_TRUE(sendSettingValue(uid, code("QXR_RESOLUTION"), 1));
    ASSERT_TRUE(sendSettingValue(uid, code("QXR_VIDEOLENGTH"), 2));
    EXPECT_EQ(IOObjectLiveHandleCount(), handles) << "each write lets go of the camera's service";
    EXPECT_EQ(settingTargetUID(), uid);
    EXPECT_EQ(first->firmware().settings().setting(EnumSettings::RESOLUTION), 1);
    EXPECT_EQ(second->firmware().settings().setting(EnumSettings::RESOLUTION), 3);  // the exact serial wins

    bool success = false;
    // Reads everything from the camera again, so the values below come from the camera and not
    // from something the write remembered on this side.
    const auto record = Device_Info_Setting_Gather(first->service(), success);
    ASSERT_TRUE(success);
    EXPECT_EQ(record->DeviceParam->RESOLUTION, 1);
    EXPECT_EQ(record->DeviceParam->VIDEOLENGTH, 2);
}

TEST_F(CameraSettingWritesTest, ATimeZoneIsSentAsItsOffsetText) {
    // Raw value 23 travels as \"+05:45\" and is turned back into 23 when the gathering reads it.
    ASSERT_TRUE(sendTimeZone(uid, code("QXR_TIME_ZONE"), 23));
    EXPECT_EQ(first->firmware().settings().timeZone(), "+05:45");
    bool success = false;
    EXPECT_EQ(Device_Info_Setting_Gather(first->service(), success)->DeviceParam->TIME_ZONE, 23);
}

TEST_F(CameraSettingWritesTest, AValueOutsideTheOptionsIsRefusedAndKeepsTheOldOne) {
    EXPECT_FALSE(sendSettingValue(uid, code("QXR_RESOLUTION"), 4));
    EXPECT_EQ(first->firmware().settings().setting(EnumSettings::RESOLUTION), 3);
    // The write was sent and the camera itself turned it down, unlike the values in the next test,
    // which do not get that far.
    EXPECT_EQ(writes(*first), 1u);
}

TEST_F(CameraSettingWritesTest, ValuesThatAreNoWordAndTimeZonesThatAreNoneAreNotSent) {
    EXPECT_FALSE(sendSettingValue(uid, code("QXR_RESOLUTION"), -1));
    // The 1ll makes the sum 64 bits wide, giving 4294967296; in 32 bits it would wrap to 0. The
    // call has to notice the same thing, since cutting the value to 32 bits would send 0 instead
    // of refusing it.
    EXPECT_FALSE(sendSettingValue(uid, code("QXR_RESOLUTION"), std::numeric_limits<std::uint32_t>::max() + 1ll));
    EXPECT_FALSE(sendTimeZone(uid, code("QXR_TIME_ZONE"), 39));
    EXPECT_EQ(writes(*first), 0u);
}

TEST_F(CameraSettingWritesTest, AnEmptyOrUnknownIdAddressesNoCamera) {
    for (const std::string id : {"", "kv7434r0003401", "NOSUCHCAMERA"}) {
        EXPECT_FALSE(findCameraService(id)) << id;
        EXPECT_FALSE(sendSettingValue(id, code("QXR_RESOLUTION"), 1)) << id;
        EXPECT_FALSE(sendTimeZone(id, code("QXR_TIME_ZONE"), 14)) << id;
        // The target id is remembered even when no camera answers to it, so it tells what was last
        // addressed and not what was found.
        EXPECT_EQ(settingTargetUID(), id);
    }
    EXPECT_EQ(writes(*first) + writes(*second), 0u);
}

}  // namespace
