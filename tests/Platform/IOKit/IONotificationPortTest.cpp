/*
 * Follows service notifications from the kernel through a notification port and its run loop
 * source to a callback on the main thread. Adding a notification hands back an iterator with the
 * services already present, and that iterator must be empty before the callback can be called.
 * Later arrivals and terminations are queued until MainLoop::runUntilIdle() delivers them to
 * Recorder::callback(), which writes into logs owned by the fixture. The source has to be on the
 * run loop first, which addSourceToMainRunLoop() does.
 */
#include "Platform/IOKit/IONotificationPort.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Kernel/IOKernel.h"
#include "Platform/Kernel/IOUSBDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one notification reported: each callback with the names it took out.
struct Recorder {
    std::string type;
    bool drains = true;
    // Borrowed from the fixture, which keeps a separate log for each recorder.
    std::vector<std::vector<std::string>>* log;
    // Shared by both recorders, so it shows the order of callbacks across the two notification
    // types, which the separate logs can't.
    std::vector<std::string>* order;

    // refCon is the Recorder given at registration, so the recorder must stay in place for as long
    // as the notification can fire.
    static void callback(void* refCon, io_iterator_t iterator) {
        auto& recorder = *static_cast<Recorder*>(refCon);
        EXPECT_TRUE(MainLoop::isMainThread());
        recorder.order->push_back(recorder.type);
        // A recorder that doesn't drain still logs an empty list, so the callback is counted while
        // its objects stay in the iterator.
        recorder.log->push_back(recorder.drains ? drain(iterator) : std::vector<std::string>{});
    }

    // Also shows that an object still answers reads once it has gone.
    static std::vector<std::string> drain(io_iterator_t iterator) {
        std::vector<std::string> names;
        // Runs until the iterator returns 0. Emptying it is what arms the notification again, so
        // leaving the loop early would silence later callbacks.
        while (io_object_t object = IOIteratorNext(iterator)) {
            io_name_t name;
            EXPECT_EQ(IORegistryEntryGetName(object, name), kIOReturnSuccess);
            names.emplace_back(name);
            IOObjectRelease(object);
        }
        return names;
    }
};

class IONotificationPortTest : public ::testing::Test {
protected:
    ~IONotificationPortTest() override {
        for (io_iterator_t iterator : iterators) IOObjectRelease(iterator);
        // Null when a test has already destroyed the port.
        if (port) IONotificationPortDestroy(port);
        IOKernel::reset();
        // Lets whatever is still queued finish before the handles are counted.
        MainLoop::runUntilIdle();
        EXPECT_EQ(IOObjectLiveHandleCount(), 0u);
    }

    static OSSharedPtr<IOUSBDevice> publish(const std::string& name) {
        auto device = OSMakeShared<IOUSBDevice>();
        device->setName(name);
        device->attachToParent(IORegistryEntry::getRegistryRoot());
        device->registerService();
        return device;
    }

    // Returns the iterator undrained, so the caller must empty it if services were already
    // present. The fixture releases it at the end, and a test that releases it earlier must also
    // take it out of iterators.
    io_iterator_t add(const char* type, Recorder& recorder) {
        io_iterator_t iterator = 0;
        EXPECT_EQ(IOServiceAddMatchingNotification(port, type, IOServiceMatching("IOUSBDevice"), &Recorder::callback,
                                                   &recorder, &iterator),
                  kIOReturnSuccess);
        iterators.push_back(iterator);
        return iterator;
    }

    // Has to be called on the main thread, since CFRunLoopGetCurrent() is expected to be null on
    // another one.
    void addSourceToMainRunLoop() {
        CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), kCFRunLoopCommonModes);
    }

    IONotificationPortRef port = IONotificationPortCreate(kIOMainPortDefault);
    std::vector<io_iterator_t> iterators;
    std::vector<std::vector<std::string>> matchedLog, terminatedLog;
    std::vector<std::string> order;
    Recorder matched{"matched", true, &matchedLog, &order};
    Recorder terminated{"terminated", true, &terminatedLog, &order};
};

TEST_F(IONotificationPortTest, ServicesPresentWaitInTheIteratorAndLaterOnesComeOnTheMainQueueInOrder) {
    auto a = publish("A");
    // A was there before the notification was added, so it comes in the iterator and no callback
    // reports it.
    EXPECT_EQ(Recorder::drain(add(kIOMatchedNotification, matched)), std::vector<std::string>{"A"});
    EXPECT_TRUE(Recorder::drain(add(kIOTerminatedNotification, terminated)).empty());
    addSourceToMainRunLoop();

    // Three events lead to two callbacks. B and C are gathered into one matched callback although
    // the termination of A lies between them.
    auto b = publish("B");
    a->terminate();
    auto c = publish("C");
    EXPECT_TRUE(order.empty()) << "nothing is told outside the main queue";
    MainLoop::runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"matched", "terminated"}));
    EXPECT_EQ(matchedLog, (std::vector<std::vector<std::string>>{{"B", "C"}}));
    EXPECT_EQ(terminatedLog, (std::vector<std::vector<std::string>>{{"A"}}));
}

TEST_F(IONotificationPortTest, OnlyDrainingReArmsAnIterator) {
    auto a = publish("A");
    matched.drains = false;
    const io_iterator_t iterator = add(kIOFirstMatchNotification, matched);
    addSourceToMainRunLoop();

    auto b = publish("B");
    MainLoop::runUntilIdle();
    EXPECT_TRUE(order.empty()) << "an iterator still holding A is not armed";
    // Takes out A together with B, which had gathered there without a callback, and so arms the
    // notification for C.
    EXPECT_EQ(Recorder::drain(iterator), (std::vector<std::string>{"A", "B"}));

    auto c = publish("C");
    MainLoop::runUntilIdle();
    EXPECT_EQ(order.size(), 1u);
    auto d = publish("D");
    MainLoop::runUntilIdle();
    EXPECT_EQ(order.size(), 1u) << "the callback left C in the iterator";
    EXPECT_EQ(Recorder::drain(iterator), (std::vector<std::string>{"C", "D"}));
}

TEST_F(IONotificationPortTest, NothingComesBeforeTheSourceIsOnTheRunLoopNorAfterTheIteratorOrPortWent) {
    // No device exists yet, so both iterators start empty and are armed without a drain.
    add(kIOMatchedNotification, matched);
    const io_iterator_t released = add(kIOTerminatedNotification, terminated);
    auto a = publish("A");
    MainLoop::runUntilIdle();
    EXPECT_TRUE(order.empty());
    Thread([&] { EXPECT_EQ(CFRunLoopGetCurrent(), nullptr); }).join();
    // A was published before the source was added. It is kept in the queue and delivered now.
    addSourceToMainRunLoop();
    MainLoop::runUntilIdle();
    EXPECT_EQ(matchedLog, (std::vector<std::vector<std::string>>{{"A"}}));

    IOObjectRelease(released);
    // Keeps the destructor from releasing this handle a second time.
    std::erase(iterators, released);
    a->terminate();
    MainLoop::runUntilIdle();
    EXPECT_TRUE(terminatedLog.empty());

    auto b = publish("B");  // queued, then the port goes
    // The exchange leaves port null for the destructor. The log stays at its single entry for A,
    // so B is dropped together with the port.
    IONotificationPortDestroy(std::exchange(port, nullptr));
    MainLoop::runUntilIdle();
    EXPECT_EQ(matchedLog.size(), 1u);
}

TEST_F(IONotificationPortTest, RefusesAnUnknownTypeOrAMissingPort) {
    io_iterator_t iterator = 0;
    EXPECT_EQ(IOServiceAddMatchingNotification(port, "IOServiceRematched", IOServiceMatching("IOUSBDevice"),
                                               &Recorder::callback, &matched, &iterator),
              kIOReturnBadArgument);
    EXPECT_EQ(IOServiceAddMatchingNotification(nullptr, kIOMatchedNotification, IOServiceMatching("IOUSBDevice"),
                                               &Recorder::callback, &matched, &iterator),
              kIOReturnBadArgument);
    // Neither refusal writes an iterator or creates a handle, so there is nothing to add to
    // iterators.
    EXPECT_EQ(iterator, 0u);
    EXPECT_EQ(IOObjectLiveHandleCount(), 0u);
}

}  // namespace
