/*
 * Scripts the camera's raw answers and checks what text NvUSBcmd makes of them, then checks the
 * bytes its write helpers send. Reads share one command code whose answer is replaced for each
 * case; writes are judged by the data the simulated camera recorded.
 */
#include "Platform/Foundation/LogCapture.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Goes through string_view, so no terminating zero becomes part of the answer.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class NvUSBcmdTest : public SimulatedCameraFixture {
protected:
    static constexpr std::uint8_t kCode = 0x0E;

    void answer(const Bytes& bytes) { camera->script().answer(kCode, bytes); }

    // The data of the last write the camera received.
    Bytes lastWrite() const {
        auto commands = camera->vendorCommands();
        // Searched from the newest entry back, because status calls follow a write in the record.
        for (auto c = commands.rbegin(); c != commands.rend(); ++c) {
            if (c->kind == VendorCommand::Kind::Write) return c->data;
        }
        return {};
    }
};

TEST_F(NvUSBcmdTest, ReadStringDropsALengthPrefixOnly) {
    struct Case {
        Bytes answer;
        std::optional<std::string> text;
    };
    // The byte 5 counts the five letters after it and is dropped. The character '1' is byte 49, no
    // count for the four letters behind it, so it stays. An answer of zeros gives no text, yet the
    // read itself still succeeds.
    const std::vector<Case> cases = {
        {{5, 'h', 'e', 'l', 'l', 'o'}, "hello"},
        {bytesOf("1abcd"), "1abcd"},
        {Bytes(200, 0), std::nullopt},
        {bytesOf("QXRKEV-1.0.2-X-UID123"), "QXRKEV-1.0.2-X-UID123"},
    };
    LogCapture console(LogChannel::Console);
    for (const auto& c : cases) {
        answer(c.answer);
        bool success = false;
        EXPECT_EQ(NvUSBcmd::readString(service, kCode, 200, success), c.text);
        EXPECT_TRUE(success);
    }
    // The hex escape ends at 'h', which is no hex digit, so this is byte 5 followed by the word.
    // Command 14 is 0x0E in decimal.
    EXPECT_TRUE(console.contains("cmd = 14, str = \x05hello\n")) << "printed before the prefix goes";
}

TEST_F(NvUSBcmdTest, ReadHexUnicodeStringTakesGroupsOfFourAfterTwoCharacters) {
    struct Case {
        std::string answer, text;
    };
    // After the two skipped characters, 0041 gives A and 00e9 gives é, two bytes in UTF-8. An
    // incomplete last group is dropped, as is the lone surrogate d800. zzzz yields one zero
    // character, while -001 yields nothing.
    const std::vector<Case> cases = {
        {"xx004100e9", "A\xC3\xA9"},
        {"xx0041004", "A"},
        {"xxd8000041", "A"},
        {"xxzzzz", std::string(1, '\0')},
        {"xx", ""},
        {"xx-001", ""},
    };
    for (const auto& c : cases) {
        answer(bytesOf(c.answer));
        bool success = false;
        EXPECT_EQ(NvUSBcmd::readHexUnicodeString(service, kCode, 200, success), c.text) << c.answer;
    }
}

TEST_F(NvUSBcmdTest, ReadLengthPrefixedStringTakesAOneOrTwoDigitCount) {
    struct Case {
        std::string answer, text;
    };
    // In "6+08:00" the 6 covers exactly the six characters that follow. "5abc" promises more than
    // the three present and comes back whole, whereas text without a leading digit gives an empty
    // string.
    const std::vector<Case> cases = {
        {"6+08:00", "+08:00"}, {"06+08:00", "+08:00"}, {"+08:00", ""}, {"5abc", "5abc"},
        {"ab", ""},           {"0", ""},               {"3abc", "abc"}, {"", ""},
    };
    for (const auto& c : cases) {
        answer(bytesOf(c.answer));
        bool success = false;
        EXPECT_EQ(NvUSBcmd::readLengthPrefixedString(service, kCode, 200, success), c.text) << c.answer;
    }
}

TEST_F(NvUSBcmdTest, AFailedReadGivesNoTextAndFalse) {
    camera->script().reject(kCode);
    // Starts as true so that the false below can only have been set by the call.
    bool success = true;
    EXPECT_EQ(NvUSBcmd::readString(service, kCode, 200, success), std::nullopt);
    EXPECT_FALSE(success);
    success = true;
    // An empty string is also a valid result for an empty answer, so callers need the flag to
    // recognise a failure.
    EXPECT_EQ(NvUSBcmd::readLengthPrefixedString(service, kCode, 257, success), "");
    EXPECT_FALSE(success);
}

TEST_F(NvUSBcmdTest, WriteBytesSendsExactly32Bytes) {
    Bytes forty(40);
    // Numbering from 1 keeps zero out of the data, so a cut at 32 can't be mistaken for padding.
    for (std::size_t i = 0; i < forty.size(); ++i) forty[i] = static_cast<std::uint8_t>(i + 1);
    ASSERT_TRUE(NvUSBcmd::writeBytes(service, 0x2B, forty));
    EXPECT_EQ(lastWrite(), Bytes(forty.begin(), forty.begin() + 32));
    ASSERT_TRUE(NvUSBcmd::writeBytes(service, 0x2B, {7, 8, 9}));
    Bytes padded(32, 0);
    padded[0] = 7, padded[1] = 8, padded[2] = 9;
    EXPECT_EQ(lastWrite(), padded);
}

TEST_F(NvUSBcmdTest, WriteUInt32ArraySendsLittleEndianWords) {
    // 258 is 0x0102, so the low byte 02 goes first.
    ASSERT_TRUE(NvUSBcmd::writeUInt32Array(service, 0x30, {258}));
    EXPECT_EQ(lastWrite(), (Bytes{0x02, 0x01, 0x00, 0x00}));
    // Clears the earlier write, so an empty record afterwards proves the refusal sent nothing.
    camera->clearReceived();
    // 65 words are 260 bytes, over the transport's 256-byte limit; 64 words fill it exactly.
    EXPECT_FALSE(NvUSBcmd::writeUInt32Array(service, 0x30, std::vector<std::uint32_t>(65, 1)));
    EXPECT_TRUE(camera->received().empty());
    EXPECT_TRUE(NvUSBcmd::writeUInt32Array(service, 0x30, std::vector<std::uint32_t>(64, 1)));
}

}  // namespace
