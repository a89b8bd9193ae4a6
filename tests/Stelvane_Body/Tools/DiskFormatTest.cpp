/*
 * Runs the format procedure without its dialog, against a simulated camera, and checks both its
 * results and the commands that reach the camera. Each run has two steps: formatDisk checks the
 * password and sends the command, and if that gives formatting, waitFormatFinish asks the camera
 * until it is done or the time is up. Between the two the camera's registry record is marked as
 * blocked, and the tests check that the mark is gone again at the end. The received commands are
 * cleared between cases so that the counts belong to one run.
 */
#include "Platform/Foundation/ProcessInfo.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Tools/DiskFormat.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"

#include <optional>

using namespace std::chrono_literals;

namespace {

class DiskFormatTest : public MaintenanceFixture {
protected:
    // The camera as the dialog hands it over, from its record.
    static DiskFormat::Camera cameraOf(const VirtualCamera& camera, CommandDictionary commands, bool isKV7429 = false) {
        // The camera must be registered with its UID, model name and encryption flag filled in, as
        // the record and these fields are dereferenced unchecked. The service is looked up by the
        // UID.
        const std::string key = serialOf(camera);
        const auto fields = readFields(*parametersForKey(key), [](const DiskDriver_Parameter& r) { return r; });
        return {key,       *fields.UID, *fields.ModelName, *fields.isDeviceEncryption,
                isKV7429, DriverService::find(*fields.UID), std::move(commands)};
    }
    // A camera without a record, or with a record whose flag was never set, counts as not blocked.
    static bool isBlocked(const VirtualCamera& camera) {
        const auto record = parametersForKey(serialOf(camera));
        return record && readFields(*record, [](const DiskDriver_Parameter& r) { return r.isFormatBlock.value_or(false); });
    }
    // Counts the reads of one command code; the comparison adds 1 for a match and 0 otherwise.
    // Reads matter because the format's progress is asked with the same code that a write starts
    // it with.
    static std::size_t readsOf(const VirtualCamera& camera, std::uint8_t code) {
        std::size_t reads = 0;
        for (const VendorCommand& command : camera.vendorCommands())
            reads += command.kind == VendorCommand::Kind::Read && command.code == code;
        return reads;
    }
};

TEST_F(DiskFormatTest, EachCameraAnswerEndsTheFormatWithItsResult) {
    using Result = DiskFormat::Result;
    // One row for each way a format can end. An empty `ended` means that formatDisk already gave
    // the final result, so waitFormatFinish is not called.
    struct Case {
        const char* name;
        const char* password;  // none: the camera's own
        bool withService;
        const char* rejected;  // a command the camera refuses, or none
        const char* dropped;   // a command missing from the set, or none
        Result started;
        std::optional<Result> ended;  // of the wait, once the format is under way
        std::size_t formatsSent;
        std::size_t rebootsSent;
    };
    // The formatted camera reboots: it comes last.
    const Case cases[] = {
        {"a wrong password", "Wrong0001", true, nullptr, nullptr, Result::wrongPassword, std::nullopt, 0, 0},
        {"no service", nullptr, false, nullptr, nullptr, Result::noService, std::nullopt, 0, 0},
        {"a refused format", nullptr, true, "QXR_FORMAT_1", nullptr, Result::formatRefused, std::nullopt, 1, 0},
        {"a set without the format", nullptr, true, nullptr, "QXR_FORMAT_1", Result::formatRefused,
         std::nullopt, 0, 0},
        {"the right password", nullptr, true, nullptr, nullptr, Result::formatting, Result::formatted, 1, 1},
    };
    const auto camera = plugRegistered("QXRKEV");
    const auto commands = commandsOf(firmware());
    // As the opener and the dialog set them for the reboot and its re-detection.
    currentUID().set(cameraOf(*camera, {}).uid);
    currentCmdDic().set(commands);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // arrangeCase clears the received commands and sets up the refusal before the procedure
        // starts. A dropped command is missing from the set handed over here, while `commands`
        // keeps it for the checks below.
        DiskFormat::Camera value = cameraOf(*camera, arrangeCase(*camera, commands, c.rejected, c.dropped));
        // Takes away the service found by cameraOf, which stands for a camera whose driver service
        // is not there.
        if (!c.withService) value.service.reset();
        DiskFormat format(std::move(value), FormatMode::full, std::nullopt);
        // A null password in the table means the camera's current one.
        EXPECT_EQ(format.formatDisk(c.password ? c.password : firmware().security().password()), c.started);
        // The block may be set just when the format is under way. In the four failing cases it
        // must already be clear here.
        EXPECT_EQ(isBlocked(*camera), c.ended.has_value()) << "the record is held while the camera formats";
        if (c.ended) {
            EXPECT_EQ(format.waitFormatFinish(), *c.ended);
        }
        EXPECT_FALSE(isBlocked(*camera));
        // A refused command still counts as sent, so the refused format gives 1, while a set
        // without the command gives 0.
        EXPECT_EQ(writesOf(*camera, commands.at("QXR_FORMAT_1")).size(), c.formatsSent);
        EXPECT_EQ(writesOf(*camera, commands.at("QXR_REBOOT")).size(), c.rebootsSent);
        // Lifts the refusal, which would otherwise make the following cases fail as well.
        camera->script().clear();
    }
    // The last case rebooted the camera, so the test polls the re-detection until it reports the
    // camera as found, for at most a minute.
    EXPECT_TRUE(MainLoop::runUntil([&] { return Redetection::checkRedetectedDevice(); }, 60s)) << "back after its reboot";
    MainLoop::runFor(5s);  // the re-detection's last tick
}

// Older systems ask every 5 s instead of every second; both give up after 50 s.
TEST_F(DiskFormatTest, ACameraThatNeverReportsTheFormatDoneIsAskedUntilTheWaitGivesUp) {
    struct Case {
        int systemVersion;
        std::size_t questions;
    };
    // Questions fall on each step before the 50 s are full: steps of 1 s give 50 / 1 - 1 = 49,
    // steps of 5 s give 50 / 5 - 1 = 9.
    const Case cases[] = {{14, 49}, {13, 49}, {12, 9}};
    const auto camera = plugRegistered("KV7488");
    // Without a format time the camera keeps answering that it is not done, so the wait can end
    // just by its time limit.
    firmware().security().setFormatTime(std::nullopt);
    const auto commands = commandsOf(firmware());
    // The version is shared by the whole process, so it is kept here and put back after the loop
    // for the tests that follow.
    const auto system = ProcessInfo::processInfo().operatingSystemVersion();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemVersion);
        ProcessInfo::processInfo().setOperatingSystemVersion({c.systemVersion, 0, 0});
        DiskFormat format(cameraOf(*camera, commands), FormatMode::full, std::nullopt);
        ASSERT_EQ(format.formatDisk(""), DiskFormat::Result::formatting);
        // Cleared after the format has started, so that the reads counted below come from the wait
        // alone.
        camera->clearReceived();
        const auto start = Clock::shared().now();
        EXPECT_EQ(format.waitFormatFinish(), DiskFormat::Result::notFinishedInTime);
        const Duration waited = Clock::shared().now() - start;
        // The wait must use up its full 50 s; the upper bound leaves 20 s for the last step and
        // the time its questions take.
        EXPECT_GE(waited, 50s);
        EXPECT_LT(waited, 70s);
        EXPECT_EQ(readsOf(*camera, commands.at("QXR_FORMAT_1")), c.questions);
        EXPECT_FALSE(isBlocked(*camera));
    }
    ProcessInfo::processInfo().setOperatingSystemVersion(system);
}

// The battery reset goes just before the format command, whose byte is the
// mode's for a KV7429 and 1 for every other camera.
TEST_F(DiskFormatTest, TheFormatCommandFollowsTheBatteryResetAndOnlyAKV7429SendsTheMode) {
    struct Case {
        bool isKV7429;
        FormatMode mode;
        std::uint8_t byte;
    };
    // For a KV7429, fast sends 1 and full sends 0. For another camera both modes send 1, so the
    // mode makes no difference there.
    const Case cases[] = {{true, FormatMode::fast, 1}, {true, FormatMode::full, 0}, {false, FormatMode::full, 1},
                          {false, FormatMode::fast, 1}};
    const auto camera = plugRegistered("KV7488");
    CommandDictionary commands = commandsOf(firmware());
    // The reset code comes from the KV7429 set and is added to the KV7488's commands, so that the
    // procedure has a reset to send for this camera.
    const std::uint8_t batteryReset = QXRCommand::commandDictionary("KV7429Cmd_0")->at("QXR_BATTERY_RESET");
    commands.emplace("QXR_BATTERY_RESET", batteryReset);
    const std::uint8_t format = commands.at("QXR_FORMAT_1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.isKV7429) + " " + std::to_string(static_cast<int>(c.mode)));
        camera->clearReceived();
        DiskFormat procedure(cameraOf(*camera, commands, c.isKV7429), c.mode, std::nullopt);
        ASSERT_EQ(procedure.formatDisk(""), DiskFormat::Result::formatting);
        EXPECT_EQ(procedure.waitFormatFinish(), DiskFormat::Result::formatted);
        // Keeps the order of the writes and leaves out the reads, which are the wait's questions
        // and vary in number with the format time.
        std::vector<std::uint8_t> written;
        for (const VendorCommand& command : camera->vendorCommands())
            if (command.kind == VendorCommand::Kind::Write) written.push_back(command.code);
        // Comparing the whole list checks the order, the absence of repeats and the absence of
        // other writes in one go.
        EXPECT_EQ(written, (std::vector<std::uint8_t>{batteryReset, format})) << "and no reboot for a KV7488";
        const auto sent = writesOf(*camera, format);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][0], c.byte);
    }
}

TEST_F(DiskFormatTest, TheModelsThatComeBackFormattedWithoutAReboot) {
    struct Case {
        const char* model;
        bool reboots;
    };
    // The three models with false finish their format without a restart; the other rows expect the
    // reboot command to follow.
    const Case cases[] = {{"KV7486", false}, {"KV7488", false}, {"KV7489", false}, {"QXRKEV", true},
                          {"KV7429", true},  {"", true}};
    for (const Case& c : cases) EXPECT_EQ(DiskFormat::rebootsAfterFormat(c.model), c.reboots) << c.model;
}

}  // namespace
