/*
 * Asks simulated camera firmware, built from named profiles, for its settings and compares the raw
 * answer bytes. The profile decides both the values and the form they come in, since the same code
 * can mean different things: 0x1E is a time zone on KV7454 and the encryption state on QXRAL. The
 * last test looks at the record the firmware keeps of its exchanges, timed on the shared clock.
 */
#include "Simulator/CameraFirmware.h"

#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

VendorCommand read(std::uint8_t code, std::uint32_t length, VendorCommand::Kind kind = VendorCommand::Kind::Read) {
    VendorCommand command;
    command.kind = kind;
    command.code = code;
    command.length = length;
    command.direction = kSCSIDataTransfer_FromTargetToInitiator;
    return command;
}

// Texts go out with a closing zero, which counts as part of the answer's data.
Bytes textBytes(std::string_view text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

TEST(CameraFirmware, AnswersInTheFormsOfItsSet) {
    // The time-lapse bytes 04 3E 24 01 make the word 0x01243E04, low byte first. In the QXRAL
    // label, FF is followed by 00c9 for É, 0071 for q and so on, one group a character.
    const struct {
        const char* profile;
        std::uint8_t code;
        Bytes answer;
    } cases[] = {
        {"KV7454", 0x0E, textBytes("KV7454-1.0.2-0-KV7454S0005401")},  // information
        {"KV7454", 0x08, textBytes("Harbour 4")},                      // UTF-8 label
        {"KV7454", 0x1E, textBytes("6+08:00")},                        // time zone, length-prefixed
        {"KV7454", 0x64, {1}},                                          // asked as encryption, its lockable code
        {"KV7454", 0x67, {1}},                                          // hidden storage
        {"KV7454", 0x36, {0}},                                          // card state
        {"KV7488-card-error", 0x36, {1}},
        {"KV7489", 0x31, {0xFF}},  // a vibrator setting this camera does not hold
        {"KV7489", 0x00, {4}},     // resolution
        {"KV7429", 0x51, {0x04, 0x3E, 0x24, 0x01}},  // time-lapse word, little-endian
        {"KV7429", 0x0E, textBytes("KV7429-1.0.5-0-KV7429J0002903")},
        {"KV7482", 0x51, {}},  // refused below: not in its set
        {"QXREMV", 0x5E, textBytes("QXREMZ-1.13.2-A-B-CAM0492817365")},
        {"QXRAL", 0x34, textBytes("QXRAL8A0001234")},     // unique id
        {"QXRAL", 0x28, textBytes("QXRAL")},              // model
        {"QXRAL", 0x35, textBytes("1.8.03")},             // firmware
        {"QXRAL", 0x45, textBytes("FF00c9007100750069007000650020" "0037")},  // "Équipe 7", four hex digits a character
        {"QXRAL", 0x1E, {1}},                             // encryption
        {"QXRAL-old-firmware", 0x04, textBytes("61.3.50")},  // the version's length - 1 first
        {"QXRAL-old-firmware", 0x08, textBytes("Patrol")},
    };
    for (const auto& c : cases) {
        CameraFirmware firmware(CameraProfile::named(c.profile));
        const auto answer = firmware.respond(read(c.code, 200));
        ASSERT_TRUE(answer) << c.profile;
        // An empty answer in the table stands for a refusal, so the row ends here and no data is
        // compared.
        if (c.answer.empty()) {
            EXPECT_EQ(answer->outcome, VendorAnswer::Outcome::CheckCondition) << c.profile;
            continue;
        }
        EXPECT_EQ(answer->outcome, VendorAnswer::Outcome::Good) << c.profile << " " << int(c.code);
        EXPECT_EQ(answer->data, c.answer) << c.profile << " " << int(c.code);
    }
}

TEST(CameraFirmware, ATimeLapseItHasNoScheduleForAnswersNotSet) {
    auto profile = CameraProfile::named("KV7429");
    // The profile is a copy, so the erased setting is missing in this test alone; the word then
    // comes back as 16, sent as 10 00 00 00 in hex.
    profile.settings.erase(EnumSettings::TIME_LAPSE);
    CameraFirmware firmware(profile);
    EXPECT_EQ(firmware.respond(read(0x51, 4))->data, (Bytes{16, 0, 0, 0}));
}

TEST(CameraFirmware, KeepsEveryDataPhaseWithItsTime) {
    auto firmware = std::make_shared<CameraFirmware>(CameraProfile::named("KV7488"));
    const Clock::Time start = Clock::shared().now();
    // The prepare step counts as an exchange of its own, told apart by its kind.
    firmware->respond(read(0x0E, 200, VendorCommand::Kind::ReadPrepare));
    Clock::shared().sleepFor(50ms);
    firmware->respond(read(0x0E, 200));
    // 0x51 is not in the set of KV7488, so the exchange is kept with its command name empty.
    firmware->respond(read(0x51, 4));
    const auto exchanges = firmware->exchanges();
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(exchanges[0].at - start, 0ms);
    EXPECT_EQ(exchanges[0].kind, VendorCommand::Kind::ReadPrepare);
    EXPECT_EQ(exchanges[1].at - start, 50ms);
    EXPECT_EQ(exchanges[1].command, "QXR_INFORMATION");
    EXPECT_EQ(exchanges[2].command, std::nullopt);
    EXPECT_EQ(firmware->makeCamera()->identity().serialNumber, "KV7488B1000123");
}

}  // namespace
