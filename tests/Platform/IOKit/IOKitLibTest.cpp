/*
 * Exercises the user-space IOKit calls against the kernel classes they reach in the same process.
 * A fixture publishes two services in a fixed order, and the tests obtain handles to them through
 * a matching iterator, then read the registry, open a connection or call a method on it.
 * EchoClient is the user client behind a connection to the first service, and its simple
 * arithmetic shows what travelled in each direction. Live handles are counted globally, so a test
 * must release what it obtained before the fixture's destructor expects a count of zero.
 */
#include "Platform/IOKit/IOKitLib.h"
#include "Platform/Kernel/IOKernel.h"
#include "Platform/Kernel/IOService.h"
#include "Platform/Kernel/IOUserClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Echoes its input structure reversed and its scalars doubled.
class EchoClient : public IOUserClient {
    OSDeclareDefaultStructors(EchoClient)

public:
    IOReturn externalMethod(UInt32 selector, IOExternalMethodArguments* arguments,
                            const IOExternalMethodDispatch*, OSObject*, void*) override {
        // The entry asks for one input scalar, an input structure of any size, one output scalar
        // and exactly four output bytes. A call that offers three output bytes is therefore
        // refused with kIOReturnBadArgument.
        static const IOExternalMethodDispatch echo{&EchoClient::echo, 1, kIOUCVariableStructureSize, 1, 4};
        // Only selector 0 has an entry. Any other selector hands the base class a null dispatch,
        // which the caller sees as kIOReturnUnsupported.
        return IOUserClient::externalMethod(selector, arguments, selector == 0 ? &echo : nullptr, this, nullptr);
    }
    // Reached through IOServiceClose(). After it the connection is expected to be unusable and no
    // EchoClient instance to be left.
    IOReturn clientClose() override {
        ++closed;
        terminate();
        return kIOReturnSuccess;
    }
    // Static because a test holds no pointer to the client that IOServiceOpen() creates. The
    // fixture sets it back to zero for each test.
    static inline int closed = 0;

private:
    static IOReturn echo(OSObject*, void*, IOExternalMethodArguments* arguments) {
        arguments->scalarOutput[0] = arguments->scalarInput[0] * 2;
        const auto* in = static_cast<const std::uint8_t*>(arguments->structureInput);
        auto* out = static_cast<std::uint8_t*>(arguments->structureOutput);
        // Reverses at most four bytes, the size of the output. For the input {1, 2, 3} it sets
        // out[0] = in[2] = 3, out[1] = 2 and out[2] = 1, and leaves out[3] as it was.
        for (UInt32 i = 0; i < arguments->structureInputSize && i < 4; ++i) out[i] = in[arguments->structureInputSize - 1 - i];
        return kIOReturnSuccess;
    }
};

OSDefineMetaClassAndStructors(EchoClient, IOUserClient)

class IOKitLibTest : public ::testing::Test {
protected:
    IOKitLibTest() {
        // The service names its client class by a string, so the class is registered here for the
        // open to find it by that name.
        OSMetaClass::registerClass(EchoClient::gMetaClass);
        EchoClient::closed = 0;
        // The order of publishing fixes the positions that serviceAt() takes: first is 0 and
        // second is 1.
        first = published("first");
        second = published("second");
        // The second service gets no such property, which the test of a failing open relies on.
        first->setProperty("IOUserClientClass", "EchoClient");
    }
    ~IOKitLibTest() override {
        IOKernel::reset();
        // The members first and second still hold their services at this point, so the check is
        // about handles and not about objects.
        EXPECT_EQ(IOObjectLiveHandleCount(), 0u);
    }

    // Sets the name and the parent before registering, so that the service is complete when
    // registration makes it visible to matching.
    static OSSharedPtr<IOService> published(const std::string& name) {
        auto service = OSMakeShared<IOService>();
        service->setName(name);
        service->attachToParent(IORegistryEntry::getRegistryRoot());
        service->registerService();
        return service;
    }

    // Returns a handle that the caller must release, for a position counted from zero. Handles
    // passed on the way are released here. A position past the end gives 0: with two services,
    // position 2 makes a third IOIteratorNext() call, which finds nothing.
    static io_service_t serviceAt(std::size_t position) {
        io_iterator_t iterator = 0;
        EXPECT_EQ(IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching("IOService"), &iterator),
                  kIOReturnSuccess);
        io_service_t service = 0;
        for (std::size_t i = 0; i <= position; ++i) {
            if (service) IOObjectRelease(service);
            service = IOIteratorNext(iterator);
        }
        IOObjectRelease(iterator);
        return service;
    }

    OSSharedPtr<IOService> first, second;
};

TEST_F(IOKitLibTest, IteratesRegisteredServicesInOrderAndCountsHandleReferences) {
    const io_service_t a = serviceAt(0);
    const io_service_t again = serviceAt(0);
    EXPECT_EQ(a, again) << "one handle for one object";
    io_name_t name;
    ASSERT_EQ(IORegistryEntryGetName(a, name), kIOReturnSuccess);
    EXPECT_STREQ(name, "first");
    // Two lookups gave one live handle with two references. The count is of handles, so it is 1,
    // while two releases succeed and only the third is refused.
    EXPECT_EQ(IOObjectLiveHandleCount(), 1u);
    EXPECT_EQ(IOObjectRelease(a), kIOReturnSuccess);
    EXPECT_EQ(IOObjectRelease(again), kIOReturnSuccess);
    EXPECT_EQ(IOObjectRelease(a), kIOReturnBadArgument);
    EXPECT_EQ(serviceAt(2), 0u);
}

TEST_F(IOKitLibTest, ReadsTheRegistryOfAnObjectEvenAfterItWasTerminated) {
    // Longer than the 128 bytes of io_name_t, so the name read back below is cut to 127 characters
    // and a terminator.
    first->setName(std::string(200, 'n'));
    first->setProperty("USB Serial Number", "S1");
    auto child = OSMakeShared<IOService>();
    // Attached but not registered: a recursive search from first reaches the child, yet it takes
    // no position in the matching iterator.
    child->attach(first.get());
    child->setProperty("BSD Name", "disk4");
    const io_service_t service = serviceAt(0);
    std::uint64_t id = 0;
    ASSERT_EQ(IORegistryEntryGetRegistryEntryID(service, &id), kIOReturnSuccess);
    EXPECT_EQ(id, first->getRegistryEntryID());
    EXPECT_EQ(IORegistryEntrySearchCFProperty(service, kIOServicePlane, "BSD Name", kIORegistryIterateRecursively),
              PropertyValue("disk4"));
    EXPECT_FALSE(IORegistryEntrySearchCFProperty(service, "IODeviceTree", "BSD Name", kIORegistryIterateRecursively));
    first->terminate();
    io_name_t name;
    ASSERT_EQ(IORegistryEntryGetName(service, name), kIOReturnSuccess);
    EXPECT_EQ(std::strlen(name), 127u);
    PropertyTable properties;
    ASSERT_EQ(IORegistryEntryCreateCFProperties(service, &properties), kIOReturnSuccess);
    EXPECT_EQ(properties.at("USB Serial Number"), PropertyValue("S1"));
    IOObjectRelease(service);
}

TEST_F(IOKitLibTest, ACallWorksOnCopiesOfTheCallersStructures) {
    const io_service_t service = serviceAt(0);
    io_connect_t connection = 0;
    ASSERT_EQ(IOServiceOpen(service, mach_task_self(), 0, &connection), kIOReturnSuccess);
    const std::uint64_t scalar = 21;
    const std::uint8_t in[3] = {1, 2, 3};
    std::uint64_t out = 0;
    std::uint32_t outCount = 1;
    // Filled with nines so that a zero in structure[3] must have been copied back, since echo()
    // writes only three bytes for this input.
    std::uint8_t structure[4] = {9, 9, 9, 9};
    std::size_t structureSize = sizeof structure;
    EXPECT_EQ(IOConnectCallMethod(connection, 0, &scalar, 1, in, sizeof in, &out, &outCount, structure, &structureSize),
              kIOReturnSuccess);
    EXPECT_EQ(out, 42u);
    EXPECT_EQ(structure[0], 3);
    EXPECT_EQ(structure[3], 0) << "the kernel's copy started zeroed";
    structureSize = 3;
    EXPECT_EQ(IOConnectCallMethod(connection, 0, &scalar, 1, in, sizeof in, &out, &outCount, structure, &structureSize),
              kIOReturnBadArgument);
    EXPECT_EQ(IOConnectCallMethod(connection, 1, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              kIOReturnUnsupported);
    EXPECT_EQ(IOServiceClose(connection), kIOReturnSuccess);
    EXPECT_EQ(EchoClient::closed, 1);
    EXPECT_EQ(IOServiceClose(connection), kIOReturnBadArgument);
    IOObjectRelease(service);
    EXPECT_EQ(EchoClient::gMetaClass.getInstanceCount(), 0);
}

TEST_F(IOKitLibTest, OpeningFailsWithoutAUserClientClassOrOnAServiceThatWent) {
    const io_service_t withoutClass = serviceAt(1);
    const io_service_t gone = serviceAt(0);
    io_connect_t connection = 0;
    EXPECT_NE(IOServiceOpen(withoutClass, mach_task_self(), 0, &connection), kIOReturnSuccess);
    // Ended after its handle was taken. The handle itself is still valid, so the open reports
    // kIOReturnNoDevice and not the bad argument that handle 0 gives.
    first->terminate();
    EXPECT_EQ(IOServiceOpen(gone, mach_task_self(), 0, &connection), kIOReturnNoDevice);
    EXPECT_EQ(IOServiceOpen(0, mach_task_self(), 0, &connection), kIOReturnBadArgument);
    IOObjectRelease(withoutClass);
    IOObjectRelease(gone);
}

}  // namespace
