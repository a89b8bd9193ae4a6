/*
 * Checks that a memory descriptor keeps copies within its range, and that KernelFaults can make
 * its creation or preparation fail. The descriptors cover local variables of the tests, which must
 * outlive them. OSNoRetain hands the reference from withAddressRange() to the smart pointer
 * without adding another.
 */
#include "Platform/Kernel/IOMemoryDescriptor.h"
#include "Platform/Kernel/KernelFaults.h"
#include "Platform/Kernel/OSSharedPtr.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(IOMemoryDescriptorTest, CopiesWithinTheRangeOnly) {
    std::array<std::uint8_t, 4> memory{1, 2, 3, 4};
    OSSharedPtr<IOMemoryDescriptor> md(
        IOMemoryDescriptor::withAddressRange(reinterpret_cast<mach_vm_address_t>(memory.data()), memory.size(),
                                             kIODirectionOut, &Task::kernel()),
        OSNoRetain);
    ASSERT_TRUE(md);
    std::array<std::uint8_t, 8> out{};
    // Eight bytes are asked for at offset 1 of a range of four, so 4 - 1 = 3 are copied. At offset
    // 4 nothing is left and the result is 0.
    EXPECT_EQ(md->readBytes(1, out.data(), out.size()), 3u);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(md->readBytes(4, out.data(), 1), 0u);
    const std::uint8_t nine = 9;
    EXPECT_EQ(md->writeBytes(3, &nine, 1), 1u);
    EXPECT_EQ(memory[3], 9);
    EXPECT_EQ(md->getLength(), 4u);
}

TEST(IOMemoryDescriptorTest, TestsCanMakeCreationAndPrepareFail) {
    std::uint8_t byte = 0;
    const auto address = reinterpret_cast<mach_vm_address_t>(&byte);
    // A fault is used up by one call: the next creation succeeds, as does the second prepare()
    // below.
    KernelFaults::failNext(KernelFault::MemoryDescriptorCreation);
    EXPECT_EQ(IOMemoryDescriptor::withAddressRange(address, 1, kIODirectionIn, &Task::kernel()), nullptr);
    OSSharedPtr<IOMemoryDescriptor> md(IOMemoryDescriptor::withAddressRange(address, 1, kIODirectionIn, &Task::kernel()),
                                       OSNoRetain);
    KernelFaults::failNext(KernelFault::MemoryPrepare);
    EXPECT_NE(md->prepare(), kIOReturnSuccess);
    // A failed prepare() leaves nothing to complete and may be tried again.
    EXPECT_FALSE(md->isPrepared());
    EXPECT_EQ(md->prepare(), kIOReturnSuccess);
    EXPECT_TRUE(md->isPrepared());
    EXPECT_EQ(md->complete(), kIOReturnSuccess);
    EXPECT_FALSE(md->isPrepared());
}

}  // namespace
