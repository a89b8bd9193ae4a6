/*
 * Runs PasswordSetting in its set, change and disable modes against a virtual camera and compares
 * the outcome with a table row: the result, the wrong-password count, the password left on the
 * camera and the number of password checks answered. The tests pass their rows to check(), which
 * plugs in a camera, thins out the command set or scripts the camera as the row says, starts the
 * procedure through run() and pulls the camera out. The procedure blocks its thread, so it runs on
 * a worker queue and hands its result back through an atomic.
 */
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Tools/PasswordSetting.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr const char* kOldPassword = "Velmora1";  // the protected profiles' password
constexpr const char* kNewPassword = "Harbour2024";
// Not zero, so both outcomes show: a right password takes the count to 0, a wrong one to 2 + 1 =
// 3.
constexpr int kEarlierWrongOnes = 2;

// Each case on a camera of its own, plugged in for it and pulled out after.
class PasswordSettingTest : public MaintenanceFixture {
protected:
    using Mode = PasswordSetting::Mode;
    using Result = PasswordSetting::Result;

    // Rows fill this by position, so the order of the members matters, and a row spells out the
    // defaults that stand before the one it changes: a camera that stays away ends in false, {},
    // nullptr, {}, true, false.
    struct Case {
        const char* name;
        const char* profile;
        Mode mode;
        PasswordSetting::Passwords passwords;
        Result result;
        // Empty and 0 differ: empty means no count was told, as in set mode or without a service,
        // while 0 is a count told after a right password.
        std::optional<int> counted;  // the count told after the check of the current password
        const char* passwordAfter;   // the camera's; "" unprotected
        std::size_t checks;          // password checks the camera answered
        bool afterWrongPassword = false;
        std::initializer_list<const char*> dropped = {};  // commands missing from the set
        const char* rejected = nullptr;                   // a command the camera refuses
        std::optional<std::uint8_t> hiddenStorageByte = {};
        bool withService = true;
        bool comesBack = true;
    };

    void check(const Case& c) {
        SCOPED_TRACE(c.name);
        const auto camera = plugRegistered(c.profile, c.comesBack);
        const CommandDictionary commands = commandsOf(firmware());
        CommandDictionary set = commands;
        for (const char* name : c.dropped) set.erase(name);
        if (c.rejected) camera->script().reject(commands.at(c.rejected));
        if (c.hiddenStorageByte) camera->script().answer(commands.at("QXR_HIDDENSTORAGE"), {*c.hiddenStorageByte});
        // Drops what was exchanged while plugging in, so checksAnswered() counts the checks of
        // this run alone.
        firmware().clearExchanges();
        const std::string uid =
            *readFields(*parametersForKey(serialOf(*camera)), [](const DiskDriver_Parameter& r) { return r.UID; });
        std::optional<int> counted;
        PasswordSetting procedure(
            c.mode, {uid, c.withService ? DriverService::find(uid) : DriverService(), set, kEarlierWrongOnes},
            [&](int count) { counted = count; });
        EXPECT_EQ(run(procedure, c), c.result);
        EXPECT_EQ(counted, c.counted);
        const CameraSecurity& security = firmware().security();
        EXPECT_EQ(security.isEncrypted() ? security.password() : "", c.passwordAfter);
        EXPECT_EQ(checksAnswered(), c.checks);
        // The next row plugs in a camera of its own, so this one leaves first and the main loop
        // gets a second to handle the removal.
        reEnumerator.pullOut(camera);
        MainLoop::runFor(1s);
    }

private:
    // Blocks a worker, as the dialog's does, while the main loop serves the USB watcher.
    static Result run(PasswordSetting& procedure, const Case& c) {
        std::atomic<std::optional<Result>> result;
        DispatchQueue::global().async([&] { result = procedure.run(c.passwords, c.afterWrongPassword); });
        EXPECT_TRUE(MainLoop::runUntil([&] { return result.load().has_value(); }, 10min));
        // After a timeout the expectation above has already failed the test; the fallback merely
        // gives the function something to return.
        return result.load().value_or(Result::redetectionDue);
    }
    // The answers of password checks the camera gave.
    std::size_t checksAnswered() const {
        return std::ranges::count_if(firmware().exchanges(), [](const CameraFirmware::Exchange& exchange) {
            return exchange.kind == VendorCommand::Kind::Read && exchange.command == "QXR_GET_PWDCHECK";
        });
    }
};

TEST_F(PasswordSettingTest, SetProtectsTheCameraAndChecksTheNewPasswordOnceItComesBack) {
    const PasswordSetting::Passwords typed{"", kNewPassword, kNewPassword};
    // A failed set can still have changed the camera: where it does not come back, the new
    // password is in place but no check of it was answered, hence setFailed with 0 checks. A
    // differing confirmation or a missing lockable command leaves it unprotected.
    const Case cases[] = {
        {"the new password", "QXRDU", Mode::set, typed, Result::redetectionDue, {}, kNewPassword, 1},
        {"a confirmation differing in one letter's case", "QXRDU", Mode::set, {"", kNewPassword, "harbour2024"},
         Result::passwordsDiffer, {}, "", 0},
        {"a set without the lockable command", "QXRDU", Mode::set, typed, Result::setFailed, {}, "", 0, false,
         {"QXR_LOCKABLE"}},
        {"a camera that does not come back", "QXRDU", Mode::set, typed, Result::setFailed, {}, kNewPassword, 0, false,
         {}, nullptr, {}, true, false},
        {"no service", "QXRDU", Mode::set, typed, Result::noService, {}, "", 0, false, {}, nullptr, {}, false},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(PasswordSettingTest, ChangeChecksTheCurrentPasswordTwiceWritesTheNewOneAndChecksIt) {
    const PasswordSetting::Passwords typed{kOldPassword, kNewPassword, kNewPassword};
    // The check count shows how far a run got: 1 is the first check of the current password, 2
    // adds its repeat before the writes, 3 the check of the new one. Differing new passwords end
    // at 1, so they are compared after the first check. On QXRIS a refused clean leaves the old
    // password and a refused card lock the new one, which fixes the order: clean, set password,
    // card lock.
    const Case cases[] = {
        {"the new password", "QXRKEV", Mode::change, typed, Result::redetectionDue, 0, kNewPassword, 3},
        {"with the clean and card-lock commands", "QXRIS", Mode::change, typed, Result::redetectionDue, 0,
         kNewPassword, 3},
        {"a wrong current password", "QXRKEV", Mode::change, {"Wrong0001", kNewPassword, kNewPassword},
         Result::wrongPassword, kEarlierWrongOnes + 1, kOldPassword, 1},
        {"the right one after a wrong one is only verified", "QXRKEV", Mode::change, typed, Result::verified, 0,
         kOldPassword, 1, true},
        {"differing new passwords", "QXRKEV", Mode::change, {kOldPassword, kNewPassword, "Harbour2025"},
         Result::passwordsDiffer, 0, kOldPassword, 1},
        {"a set without the set-password command", "QXRKEV", Mode::change, typed, Result::changeFailed, 0,
         kOldPassword, 2, false, {"QXR_SET_PASSWORD"}},
        {"a refused set-password write", "QXRKEV", Mode::change, typed, Result::changeFailed, 0, kOldPassword, 2,
         false, {}, "QXR_SET_PASSWORD"},
        {"a refused clean write", "QXRIS", Mode::change, typed, Result::changeFailed, 0, kOldPassword, 2, false, {},
         "QXR_CLEAN"},
        {"a refused card-lock write", "QXRIS", Mode::change, typed, Result::changeFailed, 0, kNewPassword, 2, false,
         {}, "QXR_LOCK_CARD"},
        {"no service", "QXRKEV", Mode::change, typed, Result::noService, {}, kOldPassword, 0, false, {}, nullptr, {},
         false},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(PasswordSettingTest, DisableChecksTheCurrentPasswordTwiceAndAsksTheReturnedCameraForItsStorage) {
    const PasswordSetting::Passwords typed{kOldPassword, "", ""};
    // After an earlier wrong password this mode still makes both checks and lifts the protection,
    // where a change stops at verified. The protection goes before the storage is asked for, so a
    // missing hidden-storage command, an answer of 1 or a camera that stays away gives
    // disableFailed with the password already gone.
    const Case cases[] = {
        {"the right password", "QXRKEV", Mode::disable, typed, Result::redetectionDue, 0, "", 2},
        {"the right one after a wrong one", "QXRKEV", Mode::disable, typed, Result::redetectionDue, 0, "", 2, true},
        {"a wrong password", "QXRKEV", Mode::disable, {"Wrong0001", "", ""}, Result::wrongPassword,
         kEarlierWrongOnes + 1, kOldPassword, 1},
        {"a set without the lockable command", "QXRKEV", Mode::disable, typed, Result::disableFailed, 0, kOldPassword,
         2, false, {"QXR_LOCKABLE"}},
        {"a set without the hidden-storage command", "QXRKEV", Mode::disable, typed, Result::disableFailed, 0, "", 2,
         false, {"QXR_HIDDENSTORAGE"}},
        {"a storage still hidden", "QXRKEV", Mode::disable, typed, Result::disableFailed, 0, "", 2, false, {},
         nullptr, 1},
        {"a camera that does not come back", "QXRKEV", Mode::disable, typed, Result::disableFailed, 0, "", 2, false,
         {}, nullptr, {}, true, false},
        {"no service", "QXRKEV", Mode::disable, typed, Result::noService, {}, kOldPassword, 0, false, {}, nullptr, {},
         false},
    };
    for (const Case& c : cases) check(c);
}

}  // namespace
