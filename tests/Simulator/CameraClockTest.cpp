/*
 * Sets and reads a simulated camera's clock through the vendor commands of two command sets. Both
 * sets answer from one CameraClock, so a time written through plan1 is read back through plan3.
 * That clock runs on with the shared host clock, which the test moves with sleepFor(). Refused
 * values must leave it as it was.
 */
#include "Simulator/CameraClock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

VendorCommand write(std::vector<std::uint8_t> data) {
    VendorCommand command;
    command.kind = VendorCommand::Kind::Write;
    command.data = std::move(data);
    return command;
}

// Low byte first: 20240501 is 0x0134D875 and becomes 75 D8 34 01.
std::vector<std::uint8_t> words(std::initializer_list<std::uint32_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return bytes;
}

// Dereferences the answer unchecked, so the code must be one that the given set answers.
std::string read(CommandSetResponder& commands, std::uint8_t code) {
    VendorCommand command;
    command.kind = VendorCommand::Kind::Read;
    command.code = code;
    const auto answer = commands.respond(command);
    return std::string(answer->data.begin(), answer->data.end());
}

// A plan-1 and a plan-3 set, so that every clock command has a code.
class CameraClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.answer(plan1);
        clock.answer(plan3);
    }
    VendorAnswer send(CommandSetResponder& commands, std::uint8_t code, std::vector<std::uint8_t> data) {
        VendorCommand command = write(std::move(data));
        command.code = code;
        return *commands.respond(command);
    }
    CameraClock clock;
    CommandSetResponder plan1{"QXRALCmd_2"};
    CommandSetResponder plan3{"KV7434Cmd_0"};
};

TEST_F(CameraClockTest, KeepsWhatItIsSetAndRunsOnTheHostClock) {
    EXPECT_EQ(send(plan1, 0x01, words({20240501})).outcome, VendorAnswer::Outcome::Good);
    // 93005 is 09:30:05 without its leading zero; 61 seconds later it is 09:31:06.
    EXPECT_EQ(send(plan1, 0x02, words({93005})).outcome, VendorAnswer::Outcome::Good);
    Clock::shared().sleepFor(61s);
    EXPECT_EQ(read(plan1, 0x01), std::string("D20240501") + '\0');
    EXPECT_EQ(read(plan1, 0x02), std::string("T093106") + '\0');
    EXPECT_EQ(read(plan3, 0x0B), std::string("20240501093106") + '\0');
}

TEST_F(CameraClockTest, RefusesWhatIsNoDateOrTimeAndKeepsItsOwn) {
    const CameraClock::LocalTime before = clock.now();
    // Month 13, 30 February, two bytes that make no word, hour 24, minute 60, a text without
    // seconds, and one with a letter in the last place.
    const std::pair<std::uint8_t, std::vector<std::uint8_t>> refused[] = {
        {0x01, words({20241301})}, {0x01, words({20240230})}, {0x01, {1, 2}},
        {0x02, words({240000})},   {0x02, words({126000})},
        {0x0B, {'2', '0', '2', '4', '0', '5', '0', '1', '1', '3', '4', '5'}},
        {0x0B, {'2', '0', '2', '4', '0', '5', '0', '1', '1', '3', '4', '5', '0', 'x'}},
    };
    for (const auto& [code, data] : refused)
        EXPECT_EQ(send(code == 0x0B ? plan3 : plan1, code, data).outcome, VendorAnswer::Outcome::CheckCondition);
    EXPECT_EQ(clock.now(), before);
}

TEST_F(CameraClockTest, NoReplyLeadsWithItsOwnLengthLessOne) {
    // size() - 2 leaves out the first byte and the final zero: D20240501 has 8 characters behind
    // its D, whose own value is 68.
    for (const auto& reply : {read(plan1, 0x01), read(plan1, 0x02), read(plan3, 0x0B)})
        EXPECT_NE(static_cast<std::size_t>(static_cast<unsigned char>(reply[0])), reply.size() - 2) << reply;
}

}  // namespace
