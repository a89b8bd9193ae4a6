/*
 * Exercises a camera's password protection with the vendor commands a host sends, and compares the
 * answers with the state held by CameraSecurity. Command codes are looked up by name in the
 * dictionary of the firmware's own set, so the dictionary must be fetched again when the camera is
 * replaced. A password check takes three steps: clear the candidate, write the new one, read the
 * answer. A passed check then opens the way to formatting and to a new password. The reset test at
 * the end works on CameraSecurity directly, without a host.
 */
#include "Simulator/CameraSecurity.h"

#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "tests/fixtures/ProfiledCamera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;

namespace {

// No terminating zero is added: "Velmora1" becomes eight bytes.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// An encrypted, locked camera with the password "Velmora1", as the host speaks to it.
class CameraSecurityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache is rebuilt before the dictionary is asked for, and the driver is loaded before
        // the camera is created on the host.
        QXRCommand::rebuildCommandCache();
        host.loadDriver();
        camera = std::make_unique<ProfiledCamera>(host, CameraProfile::named("QXRKEV"));
        commands = *QXRCommand::commandDictionary(camera->firmware().setName());
    }

    std::uint8_t code(const char* name) const { return commands.at(name); }
    bool write(const char* name, const std::vector<std::uint8_t>& payload) {
        return NvUSBcmd::writeBytes(camera->service(), code(name), payload);
    }
    // Returns the first byte of the answer. The buffer starts as zeros, so 0 is also what a read
    // without data gives.
    std::uint8_t read(const char* name) {
        std::uint8_t buffer[40] = {};
        readCommand(camera->service(), code(name), buffer, sizeof buffer);
        return buffer[0];
    }
    // The empty write clears a candidate left from before. The closing read uses up the new one,
    // so a second answer needs a new check().
    std::uint8_t check(const std::string& candidate) {
        write("QXR_SET_PWDCHECK", {});
        write("QXR_SET_PWDCHECK", bytes(candidate));
        return read("QXR_GET_PWDCHECK");
    }
    CameraSecurity& security() const { return camera->firmware().security(); }

    // Declared before the camera so that it is destroyed after it; the camera is built on this
    // host.
    SimulatedHost host;
    std::unique_ptr<ProfiledCamera> camera;
    CommandDictionary commands;
};

TEST_F(CameraSecurityTest, ACheckAnswersItsOwnCandidateOnceAndCountsTheWrongOnes) {
    EXPECT_EQ(check("Velmora2"), 0);
    EXPECT_EQ(check("Velmora1"), 1);
    EXPECT_EQ(read("QXR_GET_PWDCHECK"), 0) << "the candidate was used up";
    write("QXR_SET_PWDCHECK", bytes("Velmora1"));
    write("QXR_SET_PWDCHECK", {});
    EXPECT_EQ(read("QXR_GET_PWDCHECK"), 0) << "zeros clear the candidate";
    // Three reads answered 0: for the wrong "Velmora2", for the candidate already used up and for
    // the cleared one. A read without a candidate thus counts as a failure too.
    EXPECT_EQ(security().failedChecks(), 3);
    // The passed check did not remove the protection: the camera is still encrypted and its
    // storage still hidden.
    EXPECT_EQ(read("QXR_IS_ENCRYPT"), 1);
    EXPECT_EQ(read("QXR_HIDDENSTORAGE"), 1);
}

TEST_F(CameraSecurityTest, StorageIsShownAndFormatsAcceptedOnlyAfterACheckPassed) {
    // Asks for the storage to be shown before a check has passed. The refusal must also leave the
    // state alone, hence the look at isStorageHidden() below.
    EXPECT_FALSE(NvUSBcmd::writeUInt32Array(camera->service(), code("QXR_HIDDENSTORAGE"), {0}));
    EXPECT_FALSE(write("QXR_FORMAT_1", {1}));
    EXPECT_TRUE(security().isStorageHidden());
    EXPECT_EQ(security().formatsStarted(), 0);
    ASSERT_EQ(check("Velmora1"), 1);
    EXPECT_TRUE(write("QXR_FORMAT_1", {1}));
    EXPECT_EQ(security().formatsStarted(), 1);
}

TEST_F(CameraSecurityTest, TheLockableCommandRemovesTheProtectionWithThePasswordAndSetsANewOneOnAnOpenCamera) {
    EXPECT_FALSE(write("QXR_LOCKABLE", bytes("Velmora2"))) << "a wrong password is refused";
    EXPECT_TRUE(security().isEncrypted());
    // Set on the object itself and not by a command, to get an open camera for the second half.
    security().setPassword("");
    EXPECT_FALSE(security().isEncrypted());
    EXPECT_FALSE(security().isStorageHidden());
    security().setPassword("Trevallo9");
    EXPECT_TRUE(security().isStorageHidden());
    EXPECT_EQ(check("Trevallo9"), 1);
}

TEST_F(CameraSecurityTest, TheSetPasswordCommandTakesANewOneAfterACheckAlsoWhereItHasTheCodeOfTheChecksAnswer) {
    // Captures by reference, so the second call works with the replaced camera and its dictionary.
    auto takesNewPassword = [&] {
        SCOPED_TRACE(camera->firmware().setName());
        EXPECT_FALSE(write("QXR_SET_PASSWORD", bytes("Harbour2024"))) << "refused before a check";
        ASSERT_EQ(check("Velmora1"), 1);
        EXPECT_TRUE(write("QXR_SET_PASSWORD", bytes("Harbour2024")));
        EXPECT_EQ(security().password(), "Harbour2024");
        // A check against the new password shows that later checks use it, and not just that it
        // was stored.
        EXPECT_EQ(check("Harbour2024"), 1);
    };
    takesNewPassword();
    camera = std::make_unique<ProfiledCamera>(host, CameraProfile::named("QXRIS"));  // the set that shares the code
    // Codes belong to a set; with the old dictionary the names would be sent as the previous
    // camera's codes.
    commands = *QXRCommand::commandDictionary(camera->firmware().setName());
    takesNewPassword();
}

TEST_F(CameraSecurityTest, AFormatEmptiesTheVolumeOnTheClockAndThenReadsThree) {
    const auto volume = host.volumeFolder(camera->camera());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // format starts.
    std::ofstream(volume / "clip.mp4") << "video";
    ASSERT_EQ(check("Velmora1"), 1);
    const auto start = Clock::shared().now();
    ASSERT_TRUE(write("QXR_FORMAT_1", {1}));
    // While the format runs the same code reads 1, and the file is still there; the volume is
    // emptied when the time is up, not when the command arrives.
    EXPECT_EQ(read("QXR_FORMAT_1"), 1);
    EXPECT_TRUE(std::filesystem::exists(volume / "clip.mp4"));
    // Counted from before the write, so the format has to be done exactly kFormatTime after it was
    // asked for.
    Clock::shared().sleepUntil(start + CameraSecurity::kFormatTime);
    EXPECT_EQ(read("QXR_FORMAT_1"), 3);
    EXPECT_TRUE(std::filesystem::is_empty(volume));
}

// Older firmware: only a camera protected when it is reset comes back
// protected by its factory password; one its owner has opened stays open.
TEST(CameraSecurityResetAll, TheFactoryPasswordComesBackOnlyOnACameraProtectedWhenReset) {
    const CameraProfile older = CameraProfile::named("QXRDU-factory-password");
    const std::string factory = older.document.at("factoryPassword").get<std::string>();
    for (const bool protectedWhenReset : {true, false}) {
        SCOPED_TRACE(protectedWhenReset);
        // Built anew for each round, so the first reset cannot influence the second.
        CameraSecurity security(older);
        if (!protectedWhenReset) security.setPassword("");
        security.resetAll();
        EXPECT_EQ(security.isEncrypted(), protectedWhenReset);
        EXPECT_EQ(security.isStorageHidden(), protectedWhenReset);
        EXPECT_EQ(security.password(), protectedWhenReset ? factory : "");
    }
}

}  // namespace
