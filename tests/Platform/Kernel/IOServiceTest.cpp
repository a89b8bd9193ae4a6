/*
 * Covers the life of kernel services: matching a loaded driver to nubs, terminating a tree,
 * limiting open to one client and searching the registry. RecordingService is the driver that
 * kBundle brings in, and it notes its calls in gCalls, which the tests compare with an exact
 * sequence. Loading a bundle or registering a service is expected to have done its matching by the
 * time it returns, so the results are checked right after. The fixture clears gCalls before a test
 * and resets the kernel after it.
 */
#include "Platform/Kernel/IOCatalogue.h"
#include "Platform/Kernel/IOKernel.h"
#include "Platform/Kernel/IOService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Global because the drivers are created during matching, when a test has no instance of its own
// to ask.
std::vector<std::string> gCalls;

// Records its life in gCalls; probes true unless its provider says "refuse".
class RecordingService : public IOService {
    OSDeclareDefaultStructors(RecordingService)

public:
    IOService* probe(IOService* provider, SInt32* score) override {
        // The overrides record before they call the base class, so whatever the base class sets
        // off is listed after the call that caused it.
        record("probe");
        // A null result turns the provider down: the driver is not started and no instance of it
        // remains.
        return provider->getProperty("refuse") ? nullptr : IOService::probe(provider, score);
    }
    bool start(IOService* provider) override {
        record("start");
        return IOService::start(provider);
    }
    void stop(IOService* provider) override {
        record("stop");
        IOService::stop(provider);
    }
    bool willTerminate(IOService* provider, IOOptionBits options) override {
        record("willTerminate(" + provider->getName() + ")");
        return IOService::willTerminate(provider, options);
    }
    bool didTerminate(IOService* provider, IOOptionBits options, bool* defer) override {
        record("didTerminate(" + provider->getName() + ")");
        return IOService::didTerminate(provider, options, defer);
    }
    bool finalize(IOOptionBits options) override {
        record("finalize");
        return IOService::finalize(options);
    }

private:
    // Takes the name at the moment of the call. A fresh driver appears under its class name, as in
    // "RecordingService.probe", and one renamed by a test appears under the new name.
    void record(const std::string& call) { gCalls.push_back(getName() + "." + call); }
};

OSDefineMetaClassAndStructors(RecordingService, IOService)

const KextBundle kBundle{
    "com.example.recording",
    {PropertyTable{{"IOClass", "RecordingService"}, {"IOProviderClass", "IOService"}, {"IONameMatch", "nub"}}},
    {&RecordingService::gMetaClass},
};

class IOServiceTest : public ::testing::Test {
protected:
    IOServiceTest() { gCalls.clear(); }
    ~IOServiceTest() override { IOKernel::reset(); }

    static OSSharedPtr<IOService> published(const std::string& name, IORegistryEntry* parent) {
        auto service = OSMakeShared<IOService>();
        service->setName(name);
        // A parent that is itself a service becomes the provider. Anything else, such as the
        // registry root, fails the cast and becomes a plain parent.
        if (auto* provider = OSDynamicCast(IOService, parent)) {
            service->attach(provider);
        } else {
            service->attachToParent(parent);
        }
        service->registerService();
        return service;
    }
};

TEST_F(IOServiceTest, ALoadedPersonalityStartsOnNubsBeforeAndAfterTheLoad) {
    auto early = published("nub", IORegistryEntry::getRegistryRoot());
    auto other = published("other", IORegistryEntry::getRegistryRoot());
    ASSERT_TRUE(IOCatalogue::shared().addDrivers(kBundle));
    // Loading the same bundle again is refused, so no nub gets a second driver. One on early and
    // one on late make the two instances counted below, while "other" fails the name match.
    EXPECT_FALSE(IOCatalogue::shared().addDrivers(kBundle));
    auto late = published("nub", IORegistryEntry::getRegistryRoot());
    EXPECT_EQ(early->getChildren().size(), 1u);
    EXPECT_EQ(late->getChildren().size(), 1u);
    EXPECT_TRUE(other->getChildren().empty());
    EXPECT_EQ(RecordingService::gMetaClass.getInstanceCount(), 2);
}

TEST_F(IOServiceTest, AProbeThatRefusesLeavesNoDriver) {
    IOCatalogue::shared().addDrivers(kBundle);
    // Built step by step and not with published(), because "refuse" has to be set before
    // registerService() starts the matching.
    auto nub = OSMakeShared<IOService>();
    nub->setName("nub");
    nub->setProperty("refuse", true);
    nub->attachToParent(IORegistryEntry::getRegistryRoot());
    nub->registerService();
    EXPECT_TRUE(nub->getChildren().empty());
    // The list ends with the probe, so start() was not reached.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"RecordingService.probe"}));
    EXPECT_EQ(RecordingService::gMetaClass.getInstanceCount(), 0);
}

TEST_F(IOServiceTest, TerminationGoesDownFirstThenEndsLeavesFirst) {
    IOCatalogue::shared().addDrivers(kBundle);
    auto device = published("device", IORegistryEntry::getRegistryRoot());
    auto nub = published("nub", device.get());
    auto* driver = OSDynamicCast(IOService, nub->getChildren().at(0).get());
    // The new name makes the list below easier to read. The probe and start calls, recorded under
    // the class name, are cleared away next.
    driver->setName("driver");
    gCalls.clear();

    EXPECT_TRUE(device->terminate());
    // A second terminate() returns false and adds nothing to the list.
    EXPECT_FALSE(device->terminate());
    // The tree is device, nub, driver, and only the driver records. It hears of the end from nub,
    // its direct provider, although terminate() was called on device. Both notices come before it
    // is stopped and finalized.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"driver.willTerminate(nub)", "driver.didTerminate(nub)",
                                                "driver.stop", "driver.finalize"}));
    EXPECT_TRUE(nub->isInactive());
    EXPECT_TRUE(nub->getChildren().empty());
    EXPECT_TRUE(device->getParents().empty());
    // An empty table sets no condition, so an empty result means that no registered service is
    // left at all.
    EXPECT_TRUE(IOService::getMatchingServices({}).empty());
    EXPECT_EQ(RecordingService::gMetaClass.getInstanceCount(), 0);
}

TEST_F(IOServiceTest, AClientWithAnotherLiveProviderSurvives) {
    auto a = published("a", IORegistryEntry::getRegistryRoot());
    auto b = published("b", IORegistryEntry::getRegistryRoot());
    auto shared = published("shared", a.get());
    // Gives shared a second provider. When a ends, b is still alive, so shared stays active.
    shared->attach(b.get());
    a->terminate();
    EXPECT_FALSE(shared->isInactive());
}

TEST_F(IOServiceTest, OneClientAtATimeHasAServiceOpen) {
    auto service = published("service", IORegistryEntry::getRegistryRoot());
    auto first = OSMakeShared<IOService>();
    auto second = OSMakeShared<IOService>();
    EXPECT_TRUE(service->open(first.get()));
    // The client that already has the service open is refused too, so opens do not nest.
    EXPECT_FALSE(service->open(first.get()));
    EXPECT_FALSE(service->open(second.get()));
    // A close from a client that does not have the service open changes nothing.
    service->close(second.get());
    EXPECT_TRUE(service->isOpen(first.get()));
    service->close(first.get());
    EXPECT_FALSE(service->isOpen());
    EXPECT_TRUE(service->open(second.get()));
    service->close(second.get());
    service->terminate();
    // Nobody has the service open here. It is the termination that makes the open fail.
    EXPECT_FALSE(service->open(first.get()));
}

TEST_F(IOServiceTest, MatchingListsRegisteredServicesInOrderByClassNameAndProperties) {
    auto one = published("one", IORegistryEntry::getRegistryRoot());
    // Attached but never registered, so it must not appear in the list. Only one and two are
    // counted.
    auto unregistered = OSMakeShared<IOService>();
    unregistered->attachToParent(IORegistryEntry::getRegistryRoot());
    auto two = published("two", IORegistryEntry::getRegistryRoot());
    two->setProperty("kind", "camera");
    auto all = IOService::getMatchingServices({{"IOProviderClass", "IOService"}});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], one);
    EXPECT_EQ(all[1], two);
    // Only two has the property, and it was set after registration, so matching looks at the
    // current properties.
    EXPECT_EQ(IOService::getMatchingServices({{"IOPropertyMatch", PropertyTable{{"kind", "camera"}}}}).size(), 1u);
    EXPECT_TRUE(IOService::getMatchingServices({{"IOProviderClass", "IOMedia"}}).empty());
    unregistered->detachFromParent(IORegistryEntry::getRegistryRoot());
}

TEST(IORegistryEntryTest, SearchesChildrenDepthFirstOrParentsUpward) {
    auto top = OSMakeShared<IORegistryEntry>();
    auto middle = OSMakeShared<IORegistryEntry>();
    auto firstLeaf = OSMakeShared<IORegistryEntry>();
    auto secondLeaf = OSMakeShared<IORegistryEntry>();
    // Builds top, then middle, then two leaves. The leaves are searched in the order they were
    // attached, so a search for "name" from top stops at "disk4" and does not reach "disk4s1".
    middle->attachToParent(top.get());
    firstLeaf->attachToParent(middle.get());
    secondLeaf->attachToParent(middle.get());
    top->setProperty("serial", "S1");
    firstLeaf->setProperty("name", "disk4");
    secondLeaf->setProperty("name", "disk4s1");

    EXPECT_EQ(top->searchProperty("name", kIORegistryIterateRecursively), PropertyValue("disk4"));
    // Without the recursive option only the properties of top itself are looked at.
    EXPECT_FALSE(top->searchProperty("name", 0));
    // With both options the search climbs from secondLeaf over middle to top. The parents option
    // alone does not leave the starting entry.
    EXPECT_EQ(secondLeaf->searchProperty("serial", kIORegistryIterateRecursively | kIORegistryIterateParents),
              PropertyValue("S1"));
    EXPECT_FALSE(secondLeaf->searchProperty("serial", kIORegistryIterateParents));
    EXPECT_NE(top->getRegistryEntryID(), middle->getRegistryEntryID());
    // This test has no fixture to reset the kernel, so it takes its tree apart itself, from the
    // leaves up.
    firstLeaf->detachFromParent(middle.get());
    secondLeaf->detachFromParent(middle.get());
    middle->detachFromParent(top.get());
}

}  // namespace
