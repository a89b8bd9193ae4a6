/*
 * Checks how a computer's time reaches a camera's clock and is read back, first as plain texts and
 * then against simulated cameras. The fixture pins the wall clock and the time zone, and lets time
 * pass on a shared virtual clock, so durations can be checked exactly without real waiting.
 * Cameras record their exchanges, from which the tests read the order and the moments of the
 * writes. Three profiles stand for the three forms in which a clock is set, and the remaining
 * tests cover refusals, incomplete command sets and absent cameras.
 */
#include "Stelvane_Body/Settings/CameraClockSync.h"

#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "CameraProtocol/TIME_ZONE.h"
#include "tests/fixtures/ProfiledCamera.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace CameraClockSync;

// Builds a moment from a UTC calendar day and the time since its midnight.
NSDate::Time utc(year_month_day day, seconds time) { return sys_days(day) + time; }

TEST(CameraClockTexts, AreTheLocalDateAndTimeAtTheOffset) {
    const struct {
        NSDate::Time at;
        seconds offset;
        const char* date;
        const char* time;
    } cases[] = {
        {utc(2024y / May / 1, 13h + 45min + 7s), 0s, "20240501", "134507"},
        {utc(2024y / May / 1, 9h + 30min + 5s), 0s, "20240501", "093005"},
        {utc(2024y / May / 1, 1h), -(3h + 30min), "20240430", "213000"},   // the day before
        {utc(2023y / December / 31, 20h), 5h + 30min, "20240101", "013000"},  // the next year
    };
    for (const auto& c : cases) {
        // The offset is added to the UTC moment before it is split into day and time, so the date
        // can move too: 20:00 on 31 December plus 5:30 is 01:30 on 1 January. Single digits are
        // padded with a zero.
        const ClockTexts texts = clockTexts(NSDate(c.at), c.offset);
        EXPECT_EQ(texts.date, c.date);
        EXPECT_EQ(texts.time, c.time);
    }
}

TEST(CameraClockTexts, TheOffsetTextHasASignHoursAndMinutes) {
    // The negative half hours are the delicate cases. -(2h + 30min) is -9000 seconds, and rounding
    // that down to hours would give -3; the sign has to be taken off first to arrive at 2 hours
    // and 30 minutes.
    const std::pair<seconds, const char*> cases[] = {
        {0s, "+00:00"}, {5h + 30min, "+05:30"}, {-(3h + 30min), "-03:30"}, {-(2h + 30min), "-02:30"},
        {14h, "+14:00"}, {-12h, "-12:00"}, {5h + 45min, "+05:45"},
    };
    for (const auto& [offset, text] : cases) EXPECT_EQ(utcOffsetText(offset), text);
}

// A camera of each clock form on a simulated host, the computer's clock at
// 1 May 2024 13:45:07 UTC, three and a half hours west of UTC.
class CameraClockSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        QXRCommand::rebuildCommandCache();
        host.loadDriver();
        // The date shown is this start plus the virtual clock, which need not be at zero. If the
        // clock reads 10 seconds, the start becomes 13:44:57 and the present is 13:45:07.
        NSDate::setStartDate(utc(2024y / May / 1, 13h + 45min + 7s) - Clock::shared().now());
        NSTimeZone::setDefaultOffset(-(3h + 30min));
    }
    void TearDown() override {
        NSDate::setStartDate(std::nullopt);
        NSTimeZone::setDefaultOffset(std::nullopt);
        // Work still queued for the main thread can change a record, so it is run before the
        // records are emptied for the next test.
        MainLoop::runUntilIdle();
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
    }
    // The cameras are held by pointer, so a returned reference stays valid when a later call makes
    // the vector grow. What plugging in exchanged is dropped, so a test sees its own traffic only.
    ProfiledCamera& plug(const std::string& profile) {
        cameras.push_back(std::make_unique<ProfiledCamera>(host, CameraProfile::named(profile)));
        cameras.back()->firmware().clearExchanges();
        return *cameras.back();
    }
    // Hands out a copy, which a test may cut down without touching the shared sets. The set must
    // exist, since the result is dereferenced unchecked.
    static CommandDictionary commandsOf(const ProfiledCamera& camera) {
        return *QXRCommand::commandDictionary(camera.firmware().setName());
    }
    static std::string uidOf(const ProfiledCamera& camera) { return camera.firmware().profile().uid; }
    // Picks the writes out of the recorded exchanges, in their order, with the virtual time of
    // each; a write without a known command appears as \"?\".
    static std::vector<std::pair<Clock::Time, std::string>> writes(const ProfiledCamera& camera) {
        std::vector<std::pair<Clock::Time, std::string>> found;
        for (const auto& exchange : camera.firmware().exchanges())
            if (exchange.kind == VendorCommand::Kind::Write) found.emplace_back(exchange.at, exchange.command.value_or("?"));
        return found;
    }
    static CameraClock::LocalTime local(year_month_day day, seconds time) { return local_days(day) + time; }

    SimulatedHost host;
    // Declared after the host, so the cameras are destroyed before the host they were made on.
    std::vector<std::unique_ptr<ProfiledCamera>> cameras;
    LogCapture console{LogChannel::Console};
};

TEST_F(CameraClockSyncTest, EachFormSetsTheCameraClockToLocalTimeAndReadsItBackOnTheVirtualClock) {
    for (const char* profile : {"QXRAL", "QXREMV", "KV7434"}) {
        SCOPED_TRACE(profile);
        ProfiledCamera& camera = plug(profile);
        // Plugging in and the previous pass have moved the virtual clock, so the wall clock is set
        // back to 13:45:07 for each profile.
        NSDate::setStartDate(utc(2024y / May / 1, 13h + 45min + 7s) - Clock::shared().now());
        const Clock::Time start = Clock::shared().now();
        ASSERT_TRUE(syncCameraClock(uidOf(camera), commandsOf(camera), camera.firmware().profile().serial));
        const seconds late = floor<seconds>(Clock::shared().now() - start);
        // 13:45:07 less 3:30 is 10:15:07. The camera's clock runs on once it is set, so the whole
        // seconds spent in the call are added.
        EXPECT_EQ(camera.firmware().clock().now(), local(2024y / May / 1, 10h + 15min + 7s) + late);

        // 10:15:07 plus 2:03 is 12:18:07. The text read back stops at the minute, so up to 52
        // seconds spent in the sync do not change it.
        Clock::shared().sleepFor(2h + 3min);
        EXPECT_EQ(readCameraClock(uidOf(camera), commandsOf(camera)), "2024/05/01 12:18");
    }
}

TEST_F(CameraClockSyncTest, TheSeparateFormWritesTwiceFiftyMillisecondsApartAndWaitsAfterTheTime) {
    ProfiledCamera& camera = plug("QXRAL");
    const Clock::Time start = Clock::shared().now();
    ASSERT_TRUE(syncCameraClock(uidOf(camera), commandsOf(camera), ""));
    const auto sent = writes(camera);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].second, "QXR_SYNCDATE");
    EXPECT_EQ(sent[1].second, "QXR_SYNCTIME");
    EXPECT_GE(sent[1].first - sent[0].first, 50ms);
    EXPECT_LT(sent[1].first - sent[0].first, 1s);  // the date write's status wait and the pause
    // The call has returned by now, so this wait after the time write was spent inside it, on the
    // virtual clock.
    EXPECT_GE(Clock::shared().now() - sent[1].first, 800ms);
    EXPECT_GE(sent[0].first, start);
}

TEST_F(CameraClockSyncTest, TheTextFormSendsTheOffsetFirstAndTheRecordTakesItsTimeZone) {
    ProfiledCamera& camera = plug("KV7434");
    const std::string key = camera.firmware().profile().serial;
    auto record = std::make_shared<DiskDriver_Parameter>();
    record->DeviceParam = std::make_shared<sDeviceParam>();
    // The record is stored under the serial, the same key that is passed to the sync as its third
    // argument and by which the sync finds it.
    SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[key] = record; });

    const struct {
        seconds offset;
        const char* text;
        int timeZone;
    } cases[] = {
        {-(3h + 30min), "-03:30", static_cast<int>(rawValue(TIME_ZONE::N_03_30))},
        {0s, "+00:00", static_cast<int>(rawValue(TIME_ZONE::P_00_00))},
        {-(2h + 30min), "-02:30", -1},  // a zone the camera does not have
    };
    for (const auto& c : cases) {
        NSTimeZone::setDefaultOffset(c.offset);
        camera.firmware().clearExchanges();
        ASSERT_TRUE(syncCameraClock(uidOf(camera), commandsOf(camera), key));
        // The record is updated through the main loop, so its time zone can be checked only after
        // this has run.
        MainLoop::runUntilIdle();
        const auto sent = writes(camera);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].second, "QXR_TIME_ZONE");
        EXPECT_EQ(sent[1].second, "QXR_SYNC_DATETIME_STRING");
        EXPECT_EQ(record->DeviceParam->TIME_ZONE, c.timeZone) << c.text;
    }
    // The last offset reached the camera as text even though the record could hold no more than -1
    // for it.
    EXPECT_EQ(camera.firmware().settings().timeZone(), "-02:30");
}

TEST_F(CameraClockSyncTest, RefusalsMissingFormsAndOtherIdsWriteNothingElsewhere) {
    ProfiledCamera& camera = plug("QXRAL");
    ProfiledCamera& other = plug("KV7434");
    const CameraClock::LocalTime before = camera.firmware().clock().now();
    CommandDictionary commands = commandsOf(camera);

    EXPECT_FALSE(syncCameraClock("", commands, ""));
    EXPECT_FALSE(syncCameraClock("NOSUCHCAMERA", commands, ""));
    EXPECT_EQ(readCameraClock("", commands), "");
    EXPECT_TRUE(writes(camera).empty());

    // The refused date ends the sync. It does not show up among the firmware's writes either: the
    // single write counted below is the date accepted afterwards.
    camera.camera().script().reject(commands.at("QXR_SYNCDATE"));
    EXPECT_FALSE(syncCameraClock(uidOf(camera), commands, ""));
    camera.camera().script().clear();

    // A date the camera takes, with no time command to follow it.
    commands.erase("QXR_SYNCTIME");
    // The date goes out before the missing time command stops the sync, so the call fails although
    // the camera's date has been set.
    EXPECT_FALSE(syncCameraClock(uidOf(camera), commands, ""));
    EXPECT_EQ(writes(camera).size(), 1u);
    // Reading needs both commands as well and gives an empty text rather than half a time.
    EXPECT_EQ(readCameraClock(uidOf(camera), commands), "");

    // A set without any clock command gives no form to use. The sync and the read report this with
    // one line each, hence the two equal lines searched for below.
    EXPECT_FALSE(syncCameraClock(uidOf(camera), {{"QXR_LED", 0x2F}}, ""));
    EXPECT_EQ(readCameraClock(uidOf(camera), {{"QXR_LED", 0x2F}}), "");
    EXPECT_NE(console.text().find("Not support device\nNot support device\n"), std::string::npos);
    EXPECT_NE(camera.firmware().clock().now(), before);  // only the date
    EXPECT_TRUE(writes(other).empty());
}

TEST_F(CameraClockSyncTest, ACameraThatLeftIsNeitherWrittenNorRead) {
    ProfiledCamera& camera = plug("QXREMV");
    const CommandDictionary commands = commandsOf(camera);
    // The test's camera object stays alive after the unplugging, so its id can still be asked for;
    // what fails is finding the camera on the host.
    host.unplug(camera.camera());
    EXPECT_FALSE(syncCameraClock(uidOf(camera), commands, ""));
    EXPECT_EQ(readCameraClock(uidOf(camera), commands), "");
}

}  // namespace
