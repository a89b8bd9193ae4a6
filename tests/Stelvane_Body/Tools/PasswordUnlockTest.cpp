/*
 * Exercises the three steps of PasswordUnlock on a protected virtual camera: checking a password,
 * lifting the protection for maintenance and showing the storage. SetUp() plugs the camera in and
 * keeps its full command set, UID and password; the cases then hand the procedure a copy of that
 * set, with a command left out where the row says so. Results are judged by the payloads the
 * camera received and by the time taken on the shared clock. The cases of a test share one camera,
 * so its script is cleared or its answers are fixed beforehand.
 */
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Tools/PasswordUnlock.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"

using namespace std::chrono_literals;
using Result = PasswordUnlock::Result;
using Payloads = std::vector<std::vector<std::uint8_t>>;

namespace {

// The procedure on a registered, protected camera.
class PasswordUnlockTest : public MaintenanceFixture {
protected:
    void SetUp() override {
        MaintenanceFixture::SetUp();
        camera = plugRegistered("QXRKEV");
        commands = commandsOf(firmware());
        password = firmware().security().password();
        uid = *readFields(*parametersForKey(serialOf(*camera)), [](const DiskDriver_Parameter& r) { return r.UID; });
    }
    // The service is looked up at the call, so an object made after the camera has left and
    // returned gets the one registered now.
    PasswordUnlock unlockOf(CommandDictionary set, const std::string& model = "QXRKEV") const {
        return PasswordUnlock({uid, DriverService::find(uid), std::move(set), model});
    }
    // The payload as the camera receives it: the text's first 32 bytes, padded with zeros.
    static std::vector<std::uint8_t> padded(const std::string& text) {
        std::vector<std::uint8_t> bytes(32);
        // The cut goes by bytes, not characters: "Wrong0001" gives 9 bytes and 23 zeros, while
        // sixteen 3-byte characters give 48 bytes, of which 32 are kept, ending inside the
        // eleventh character with no zero after it.
        std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 32), bytes.begin());
        return bytes;
    }
    Payloads writesOf(const char* name) const {
        // The qualified name is needed because this one-argument method hides the fixture's own.
        // The code comes from the full set, so commands dropped for a case can still be looked up.
        return MaintenanceFixture::writesOf(*camera, commands.at(name));
    }

    std::shared_ptr<VirtualCamera> camera;
    CommandDictionary commands;
    std::string uid;
    std::string password;
};

TEST_F(PasswordUnlockTest, TheCheckNamesTheCamerasVerdictAndGivesNoneWhenTheCameraGaveNone) {
    const std::string longPassword = "€€€€€€€€€€€€€€€€";  // 16 characters, 48 bytes in UTF-8
    struct Case {
        const char* name;
        std::string password;
        bool withService;
        const char* dropped;   // a command missing from the set, or none
        const char* rejected;  // a command the camera refuses, or none
        std::optional<std::uint8_t> answer;  // the camera's answer byte when scripted
        Result result;
        std::size_t checkWrites;
        Duration atLeast;
    };
    // A check writes zeros, then the password, then reads the answer. Without the answer command
    // both writes still go out and at least 1000ms pass; with it the minimum is 1500ms. A refused
    // first write ends the check at once, so the password is not sent. An answer byte of 2 counts
    // as no verdict rather than as a refusal.
    const Case cases[] = {
        {"the right password", password, true, nullptr, nullptr, std::nullopt, Result::accepted, 2, 1500ms},
        {"a wrong password", "Wrong0001", true, nullptr, nullptr, std::nullopt, Result::refused, 2, 1500ms},
        {"a password longer than 32 bytes", longPassword, true, nullptr, nullptr, std::nullopt, Result::refused, 2, 1500ms},
        {"an answer neither yes nor no", password, true, nullptr, nullptr, 2, Result::noAnswer, 2, 1500ms},
        {"no service", password, false, nullptr, nullptr, std::nullopt, Result::noAnswer, 0, 0ms},
        {"a set without the check command", password, true, "QXR_SET_PWDCHECK", nullptr, std::nullopt,
         Result::noAnswer, 0, 0ms},
        {"a set without the answer command", password, true, "QXR_GET_PWDCHECK", nullptr, std::nullopt,
         Result::noAnswer, 2, 1000ms},
        {"a refused check write", password, true, nullptr, "QXR_SET_PWDCHECK", std::nullopt, Result::noAnswer, 1, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandDictionary set = arrangeCase(*camera, commands, c.rejected, c.dropped);
        if (c.answer) camera->script().answer(commands.at("QXR_GET_PWDCHECK"), {*c.answer});
        PasswordUnlock unlock({uid, c.withService ? DriverService::find(uid) : DriverService(), set, "QXRKEV"});
        const auto start = Clock::shared().now();
        EXPECT_EQ(unlock.check(c.password), c.result);
        EXPECT_GE(Clock::shared().now() - start, c.atLeast);
        const Payloads sent{std::vector<std::uint8_t>(32), padded(c.password)};  // zeros, then the password
        // Compares with the first checkWrites entries: 0 expects nothing, 1 the zeros alone, 2
        // both. A larger number would run past the end of sent.
        EXPECT_EQ(writesOf("QXR_SET_PWDCHECK"), Payloads(sent.begin(), sent.begin() + c.checkWrites));
        camera->script().clear();
    }
    EXPECT_TRUE(firmware().security().isEncrypted()) << "a check alone changes nothing";
}

TEST_F(PasswordUnlockTest, TheUnlockForMaintenanceLiftsTheProtectionAndWaitsForTheCamerasReturn) {
    struct Case {
        const char* name;
        const char* dropped;
        const char* rejected;
        std::size_t lockableWrites;
        bool protectedAfter;
        Duration atLeast;
    };
    // The order matters, as the cases share the camera: the last one lifts the protection, and the
    // two before it expect to find it still in place.
    const Case cases[] = {
        {"a set without the lockable command", "QXR_LOCKABLE", nullptr, 0, true, 0ms},
        {"a refused lockable write: the wait ends at its bound", nullptr, "QXR_LOCKABLE", 1, true, 49s},
        {"the camera's password", nullptr, nullptr, 1, false, CameraSecurity::kReEnumerationTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unlock = unlockOf(arrangeCase(*camera, commands, c.rejected, c.dropped));
        ASSERT_EQ(unlock.check(password), Result::accepted);
        const auto start = Clock::shared().now();
        // Blocks a worker, as the dialog's check does, while the main loop serves the watcher.
        bool done = false;
        // The worker posts the flag to the main queue, so it is written and polled on the same
        // thread and a plain bool will do; set directly on the worker it would be a data race.
        DispatchQueue::global().async([&] {
            unlock.unlockForMaintenance(password);
            DispatchQueue::main().async([&] { done = true; });
        });
        ASSERT_TRUE(MainLoop::runUntil([&] { return done; }, 2min));
        const auto took = Clock::shared().now() - start;
        EXPECT_GE(took, c.atLeast);
        // With the 49s minimum this holds the refused case between 49 and 51 seconds. The loop's
        // 2min limit is longer, so a wait that overruns slightly fails here with its duration.
        EXPECT_LT(took, 51s);
        EXPECT_EQ(writesOf("QXR_LOCKABLE"), Payloads(c.lockableWrites, padded(password)));
        EXPECT_EQ(firmware().security().isEncrypted(), c.protectedAfter);
        camera->script().clear();
    }
    EXPECT_TRUE(DriverService::find(uid)) << "back on the bus";
}

TEST_F(PasswordUnlockTest, TheStorageIsShownByTheCommandOfTheModel) {
    struct Case {
        const char* model;
        const char* dropped;
        const char* sent;  // the command written, or none
    };
    // An empty model is treated like QXRKEV. The last two rows show that there is no falling back:
    // without the model's own command, nothing is written under the other.
    const Case cases[] = {
        {"QXRKEV", nullptr, "QXR_HIDDENSTORAGE"},
        {"", nullptr, "QXR_HIDDENSTORAGE"},
        {"KV7488", nullptr, "QXR_UNLOCK_READONLY"},
        {"KV7489", nullptr, "QXR_UNLOCK_READONLY"},
        {"QXRKEV", "QXR_HIDDENSTORAGE", nullptr},
        {"KV7489", "QXR_UNLOCK_READONLY", nullptr},
    };
    // Answered by the script, the camera stays on the bus between the cases.
    for (const char* name : {"QXR_HIDDENSTORAGE", "QXR_UNLOCK_READONLY"}) camera->script().answer(commands.at(name), {});
    // With equal codes a single write would be found under both names, and the cases below could
    // not tell which command was sent.
    ASSERT_NE(commands.at("QXR_HIDDENSTORAGE"), commands.at("QXR_UNLOCK_READONLY"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.dropped ? std::string(" without ") + c.dropped : ""));
        const CommandDictionary set = arrangeCase(*camera, commands, nullptr, c.dropped);
        const auto start = Clock::shared().now();
        unlockOf(set, c.model).showStorage();
        // The minimum also applies to the rows where no command is sent.
        EXPECT_GE(Clock::shared().now() - start, 100ms);
        for (const char* name : {"QXR_HIDDENSTORAGE", "QXR_UNLOCK_READONLY"}) {
            Payloads expected;
            if (c.sent && std::string(c.sent) == name) expected.push_back({0, 0, 0, 0});  // the one 32-bit value 0
            EXPECT_EQ(writesOf(name), expected) << name;
        }
    }
}

}  // namespace
