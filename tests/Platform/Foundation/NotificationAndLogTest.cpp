/*
 * Covers two ways of passing events to listeners: notifications sent by name to registered
 * observers, and log entries sent to captures by channel. Notifications are delivered inside
 * post(), on the thread that calls it. Both work on process-wide state, so the tests remove their
 * observers.
 */
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(NotificationCenter, DeliversOnThePostingThreadInOrderUntilRemoved) {
    auto& center = NotificationCenter::defaultCenter();
    // The addresses of these variables serve as observer identities; their values are not used.
    int first = 0, second = 0;
    std::vector<std::thread::id> threads;
    std::vector<int> order;
    center.addObserver(&first, "statusDidGet", [&](const Notification& n) {
        order.push_back(1);
        threads.push_back(std::this_thread::get_id());
    });
    center.addObserver(&second, "statusDidGet", [&](const Notification&) { order.push_back(2); });
    center.addObserver(&second, "other", [&](const Notification&) { order.push_back(9); });

    center.post("statusDidGet");
    // Joining ends the delivery before the vectors are touched again, so they need no lock.
    std::thread([&] { center.post("statusDidGet"); }).join();
    center.removeObserver(&first);
    center.post("statusDidGet");
    // One call drops both registrations made under this address.
    center.removeObserver(&second);
    center.post("statusDidGet");

    // Two posts give 1, 2 each, the third only 2, the fourth nothing. The 9 never appears because
    // "other" is not posted.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 2}));
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[0], threads[1]);
    EXPECT_EQ(center.observerCount("statusDidGet"), 0u);
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileBeingNotified) {
    auto& center = NotificationCenter::defaultCenter();
    int observer = 0, calls = 0;
    center.addObserver(&observer, "once", [&](const Notification&) {
        ++calls;
        // Removes the very entry whose callback is running, which delivery has to withstand.
        center.removeObserver(&observer);
    });
    center.post("once");
    center.post("once");
    EXPECT_EQ(calls, 1);
}

TEST(Log, CaptureRecordsOneChannelExactly) {
    LogCapture console(LogChannel::Console);
    LogCapture kernel(LogChannel::Kernel);
    // The text is recorded as it stands, with %08x unexpanded, while line() adds a newline.
    Log::console("IOServiceOpen returned 0x%08x\n\n");
    Log::line("cmd = 5, str = abc");
    Log::kernel("probe");
    EXPECT_EQ(console.entries(), (std::vector<std::string>{"IOServiceOpen returned 0x%08x\n\n", "cmd = 5, str = abc\n"}));
    EXPECT_EQ(kernel.text(), "probe");
    EXPECT_EQ(console.count("cmd ="), 1u);
}

TEST(Log, EchoOffForOneChannelStillReachesItsSinks) {
    LogCapture kernel(LogChannel::Kernel);
    Log::setEcho(LogChannel::Kernel, false);
    Log::kernel("quiet");
    Log::setEcho(false);
    EXPECT_EQ(kernel.entries(), (std::vector<std::string>{"quiet"}));
}

}  // namespace
