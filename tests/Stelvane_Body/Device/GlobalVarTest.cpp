/*
 * Checks two promises of the device globals: status notifications reach observers through the main
 * queue in call order, and a worker thread sees complete copies of what the main thread changed.
 */
#include "Stelvane_Body/Device/Global_Var.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

namespace {

TEST(GlobalVar, StatusDidGetArrivesOnTheMainQueueOncePerCallInOrder) {
    std::vector<std::string> events;
    bool allOnMain = true;
    // Only its address matters, as the key under which the observer is added and removed.
    int observer = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, "statusDidGet", [&](const Notification& n) {
        allOnMain = allOnMain && MainLoop::isMainThread() && n.object == nullptr;
        events.push_back("post");
    });
    // The name is captured by value because the block runs after mark() has returned; events
    // outlives the queue run and can be a reference.
    auto mark = [&](std::string name) { DispatchQueue::main().async([&events, name] { events.push_back(name); }); };

    postStatusDidGet();
    mark("A");
    postStatusDidGet();
    postStatusDidGet();
    // Joining before the queue runs fixes the order: the worker's post, B and post line up behind
    // the three posts and the A queued earlier.
    Thread([&] {
        postStatusDidGet();
        mark("B");
        postStatusDidGet();
    }).join();
    EXPECT_TRUE(events.empty());  // never delivered on the caller's stack

    MainLoop::runUntilIdle();
    // The observer's lambda refers to locals of this test, so it must not stay registered after
    // they are gone.
    NotificationCenter::defaultCenter().removeObserver(&observer);
    EXPECT_EQ(events, (std::vector<std::string>{"post", "A", "post", "post", "post", "B", "post"}));
    EXPECT_TRUE(allOnMain);
}

TEST(GlobalVar, WorkersCopyWhatTheMainThreadChangedUnderTheGuards) {
    auto record = std::make_shared<DiskDriver_Parameter>();
    // The changes are nested, so the list's guard is held until the record and the count are in
    // place too.
    trDevice().change([&](auto& list) {
        SNBSD2DevicePar().change([&](auto& records) {
            PlugInDeviceCnt().change([&](int& count) {
                list.push_back({"SN1", "", 0});
                records["SN1"] = record;
                ++count;
            });
        });
    });
    // The map shares ownership of this record, so a field set after the insertion is still seen by
    // whoever looks it up.
    changeFields(*record, [](DiskDriver_Parameter& r) { r.UID = "SN1"; });

    std::vector<TrDeviceEntry> seenList;
    std::optional<std::string> seenUID;
    int seenCount = 0;
    Thread([&] {
        seenList = trDevice().copy();
        seenUID = readFields(*parametersForKey(seenList.at(0).key()), [](const auto& r) { return r.UID; });
        seenCount = PlugInDeviceCnt().copy();
    }).join();

    EXPECT_EQ(seenList.size(), 1u);
    EXPECT_EQ(seenUID, "SN1");
    EXPECT_EQ(seenCount, 1);

    // These globals outlive the test; emptying them keeps the entry and the count from reaching
    // the next one.
    trDevice().change([](auto& list) { list.clear(); });
    SNBSD2DevicePar().change([](auto& records) { records.clear(); });
    PlugInDeviceCnt().change([](int& count) { count = 0; });
}

}  // namespace
