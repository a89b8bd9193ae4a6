/*
 * Talks to a camera's firmware by command name and checks the status values it answers with. The
 * helpers look the name up in the firmware's own command set, pass a VendorCommand to respond()
 * and unwrap the result, so most tests need neither host nor USB transport. Battery answers depend
 * on the shared clock, while labels, settings and counters depend on what was written before. The
 * volume test does plug a camera into a host, because free space is asked for through a file URL.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NSURL.h"
#include "Simulator/CameraFirmware.h"
#include "Simulator/CameraStatusValues.h"
#include "Simulator/SimulatedHost.h"
#include "CameraProtocol/QXRCommand.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A camera's firmware spoken to by command name, through its own set.
class CameraStatusAnswersTest : public testing::Test {
protected:
    // Once for the suite is enough, as the dictionaries are looked up through static calls and not
    // kept per test.
    static void SetUpTestSuite() { QXRCommand::rebuildCommandCache(); }

    static std::shared_ptr<CameraFirmware> firmware(const std::string& profile, nlohmann::json extra = {}) {
        CameraProfile loaded = CameraProfile::named(profile);
        // Replaces whole top-level entries and does not merge: a battery entry with just a
        // percentage drops whatever else the profile had under that key. Without extra the loop
        // does nothing.
        for (auto& [key, value] : extra.items()) loaded.document[key] = value;
        return std::make_shared<CameraFirmware>(loaded);
    }
    static std::uint8_t code(const CameraFirmware& camera, const std::string& name) {
        // Both lookups throw, for a firmware without a known set and for a name its set lacks, so
        // a mistyped command fails the test.
        return QXRCommand::commandDictionary(camera.setName()).value().at(name);
    }
    static Bytes read(CameraFirmware& camera, const std::string& name) {
        // The length is the most the host would accept, not what it gets: the battery answers a
        // single byte.
        VendorCommand command{.kind = VendorCommand::Kind::Read, .code = code(camera, name), .length = 200};
        return camera.respond(command).value().data;
    }
    static void write(CameraFirmware& camera, const std::string& name, Bytes data) {
        // Pads with zeros to the 32 bytes declared in the command. Longer data would be cut to
        // that size.
        data.resize(32);
        VendorCommand command{.kind = VendorCommand::Kind::Write, .code = code(camera, name), .length = 32};
        command.data = std::move(data);
        // A failed assertion here leaves this helper, but the calling test goes on.
        ASSERT_EQ(camera.respond(command).value().outcome, VendorAnswer::Outcome::Good);
    }
    // Cuts the answer at its first zero byte, or takes all of it when there is none.
    static std::string text(const Bytes& answer) {
        return std::string(answer.begin(), std::find(answer.begin(), answer.end(), 0));
    }
};

TEST_F(CameraStatusAnswersTest, TheBatteryDrainsOnTheClockAndChargesOnTheCharger) {
    auto camera = firmware("KV7488", {{"battery", {{"percentage", 50}}}});
    CameraBattery& battery = camera->battery();
    // Comparing with a whole Bytes also checks that the answer is exactly one byte long.
    EXPECT_EQ(read(*camera, "QXR_BATTERYCAPACITY"), Bytes{50});
    EXPECT_EQ(read(*camera, "QXR_ISCHARGING"), Bytes{0});
    Clock::shared().sleepFor(10min);
    // Off the charger the battery loses a point a minute: ten minutes take 50 to 40.
    EXPECT_EQ(read(*camera, "QXR_BATTERYCAPACITY"), Bytes{40});
    battery.attachCharger(true);
    EXPECT_EQ(read(*camera, "QXR_ISCHARGING"), Bytes{1});
    Clock::shared().sleepFor(5min);
    // Charging is twice as fast as draining: five minutes bring back ten points, from 40 to 50.
    EXPECT_EQ(read(*camera, "QXR_BATTERYCAPACITY"), Bytes{50});
    // Two hours would add 240 points and the five hours below would take 300, so both ends of the
    // range are reached and held.
    Clock::shared().sleepFor(2h);
    EXPECT_EQ(read(*camera, "QXR_BATTERYCAPACITY"), Bytes{100}) << "a full battery stays full";
    battery.attachCharger(false);
    Clock::shared().sleepFor(5h);
    EXPECT_EQ(read(*camera, "QXR_BATTERYCAPACITY"), Bytes{0}) << "and an empty one empty";
    // The set byte goes out in place of the computed charge, which is 0 at this point.
    battery.setReplyByte(0xFF);
    EXPECT_EQ(read(*camera, "QXR_BATTERYCAPACITY"), Bytes{0xFF});
}

TEST_F(CameraStatusAnswersTest, ALevelCameraReportsItsLevelWhileCharging) {
    auto camera = firmware("KV7426");
    CameraBattery& battery = camera->battery();
    struct Case {
        double percentage;
        bool charger;
        std::uint8_t level;
    };
    // The level counts down from 0 for full to 4 for empty. 80 percent gives 0 off the charger but
    // 1 on it, while 0 percent gives 4 either way.
    for (const Case& c : {Case{80, false, 0}, Case{80, true, 1}, Case{50, true, 2}, Case{20, true, 3},
                          Case{100, true, 0}, Case{0, false, 4}, Case{0, true, 4}}) {
        battery.attachCharger(c.charger);
        // The clock stands still between setting and reading, so charging cannot shift the
        // percentage.
        battery.setPercentage(c.percentage);
        EXPECT_EQ(read(*camera, "QXR_BATTERYLEVEL"), Bytes{c.level}) << c.percentage << " " << c.charger;
    }
}

TEST_F(CameraStatusAnswersTest, WrittenLabelsAndTeamSyncAreReadBack) {
    auto camera = firmware("KV7488");
    EXPECT_EQ(text(read(*camera, "QXR_UTF8_USERLABEL")), "Patrol 12");
    write(*camera, "QXR_UTF8_USERLABEL", {'U', 'n', 'i', 't', ' ', '7'});
    EXPECT_EQ(text(read(*camera, "QXR_UTF8_USERLABEL")), "Unit 7");
    EXPECT_EQ(read(*camera, "QXR_TEAMSYNC_GROUP")[0], 3);
    write(*camera, "QXR_TEAMSYNC_GROUP", {5});
    write(*camera, "QXR_TEAMSYNC", {0});
    EXPECT_EQ(read(*camera, "QXR_TEAMSYNC_GROUP")[0], 5);
    EXPECT_EQ(camera->statusValues().setting(EnumSettings::TEAMSYNC), 0);
    // Tells a setting without a value, -1, apart from TEAMSYNC above, which was written as 0.
    EXPECT_EQ(camera->statusValues().setting(EnumSettings::BLE_TRIGGER_HOST), -1);

    auto leader = firmware("KV7454");
    write(*leader, "QXR_BLE_TRIGGER_HOST", {1});
    EXPECT_EQ(read(*leader, "QXR_BLE_TRIGGER_HOST")[0], 1);
}

TEST_F(CameraStatusAnswersTest, AHexLabelIsKeptAsItsCharacters) {
    auto camera = firmware("QXRDU");
    // A character count followed by four hex digits for each character: 2, then 0041 for A and
    // 0042 for B.
    const std::string payload = "200410042";  // "AB"
    write(*camera, "QXR_UNICODE_USERLABEL", Bytes(payload.begin(), payload.end()));
    EXPECT_EQ(camera->statusValues().label(), "AB");
    // Read back, the same groups follow a leading FF instead of the count.
    EXPECT_EQ(text(read(*camera, "QXR_UNICODE_USERLABEL")), "FF00410042");
    struct Case {
        const char* payload;
        const char* label;
    };
    // The third payload announces 8 characters but ends after 32 digits, in the middle of the last
    // group; the incomplete 004 is dropped and seven letters remain. The fourth starts with the
    // two-digit count 10, so the count cannot be taken as a single digit.
    for (const Case& c : {Case{"10041", "A"}, Case{"800410042004300440045004600470048", "ABCDEFGH"},
                          Case{"80041004200430044004500460047004", "ABCDEFG"}, Case{"10004100420043004400450046004700480049004a", "ABCDEFGHIJ"}, Case{"", ""}}) {
        EXPECT_EQ(CameraStatusValues::labelFromHexPayload(c.payload), c.label) << c.payload;
    }
}

TEST_F(CameraStatusAnswersTest, TheReservedSpaceIsWhatTheProfileReportsAndTheBuzzerIsCounted) {
    auto camera = firmware("KV7429", {{"reservedSpace", "1024-100"}});
    EXPECT_EQ(text(read(*camera, "QXR_GET_RESERVEDSPACEANDSIZE")), "1024-100");
    camera->statusValues().setReservedSpace("");
    EXPECT_EQ(text(read(*camera, "QXR_GET_RESERVEDSPACEANDSIZE")), "");
    write(*camera, "QXR_FINDDEVICE", {1});
    write(*camera, "QXR_FINDDEVICE", {1});
    // Two equal writes count as two: the counter follows commands, not changes of a value.
    EXPECT_EQ(camera->statusValues().buzzerCount(), 2);
}

TEST_F(CameraStatusAnswersTest, AVolumeReportsTheFreeBytesItsCameraHas) {
    SimulatedHost host;
    host.loadDriver();
    auto camera = firmware("KV7488")->makeCamera();
    host.plug(camera);
    const auto folder = host.volumeFolder(*camera);
    const auto url = NSURL::URLWithString("file://" + folder.string() + "/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->volumeAvailableCapacity(), VirtualCamera::kDefaultVolumeFreeBytes);
    camera->setVolumeFreeBytes(1234);
    // The same URL object gives the new number, so the capacity is looked up on every call and not
    // kept from the first.
    EXPECT_EQ(url->volumeAvailableCapacity(), 1234);
    EXPECT_EQ(NSURL::URLWithString("file://" + (folder / "missing").string())->volumeAvailableCapacity(),
              std::nullopt);
    host.unplug(*camera);
    EXPECT_NE(url->volumeAvailableCapacity(), 1234) << "an unplugged camera's folder is only a folder";
}

TEST_F(CameraStatusAnswersTest, TheResetCommandPutsTheProfilesSettingsBack) {
    const auto camera = firmware("QXRKEV");
    const auto& defaults = camera->profile().settings;
    int changed = 0;
    for (const auto& [setting, value] : defaults) {
        const auto name = std::string(commandName(setting));
        // Skips settings whose name has no code in this set, for which write() would throw, and
        // the held ones, which the comparison after the reset leaves out as well.
        if (!QXRCommand::commandDictionary(camera->setName()).value().contains(name) ||
            std::ranges::count(CameraStatusValues::kHeldSettings, setting))
            continue;
        // Takes the first value from 0 to 7 that differs from the default and that the profile
        // offers. A setting without such a value stays unchanged.
        for (std::uint32_t other = 0; other < 8; ++other) {
            if (other == value || !camera->profile().isOption(setting, other)) continue;
            write(*camera, name, {static_cast<std::uint8_t>(other)});
            ASSERT_EQ(camera->settings().setting(setting), other);
            ++changed;
            break;
        }
    }
    // Without this the test could pass with nothing altered and so nothing for the reset to
    // restore.
    ASSERT_GT(changed, 2);
    write(*camera, "QXR_RESET", {1});
    // Covers the settings left unchanged too, so the reset must not disturb those either.
    for (const auto& [setting, value] : defaults) {
        if (!std::ranges::count(CameraStatusValues::kHeldSettings, setting)) {
            EXPECT_EQ(camera->settings().setting(setting), value) << static_cast<int>(setting);
        }
    }
}

}  // namespace
