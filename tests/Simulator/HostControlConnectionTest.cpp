/*
 * Runs both ends of a control connection in one thread over a local socket pair, to show that one
 * time bound covers a connection's reads and writes alike and can be started afresh before the
 * answer is written.
 */
#include "Simulator/HostControlConnection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;
using Result = HostControlConnection::Result;

// The host's side of an exchange whose peer sent its request at once.
TEST(HostControlConnectionTest, ARenewedBoundLetsTheAnswerOutAfterTheFirstHasPassed) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    HostControlConnection peer(ends[1], 10s);
    std::optional<HostControlConnection> host(std::in_place, ends[0], 200ms);
    ASSERT_EQ(peer.writeAll("kextstat\n"), Result::done);
    std::string request;
    ASSERT_EQ(host->readLine(request, 64), Result::done);
    EXPECT_EQ(request, "kextstat");

    std::string nothing;
    EXPECT_EQ(host->readLine(nothing, 64), Result::timedOut);  // the bound has passed
    EXPECT_EQ(host->writeAll("0\n"), Result::timedOut);
    host->renewBound();
    EXPECT_EQ(host->writeAll("0\n"), Result::done);
    // Ends the stream; without this, readToEnd would wait for more until the peer's own 10 s ran
    // out.
    host.reset();
    std::string answer;
    EXPECT_EQ(peer.readToEnd(answer, 64), Result::done);
    EXPECT_EQ(answer, "0\n");
}

}  // namespace
