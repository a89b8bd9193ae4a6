/*
 * Checks how a disk in the simulated I/O registry is described through DiskArbitration calls. The
 * fixture registers a whole disk and installs a lookup that stands for the system's mount table,
 * and the tests ask for descriptions by device name. The registry and the lookup are shared by the
 * process, so the fixture clears both at the end.
 */
#include "Platform/DiskArbitration/DAMountTable.h"
#include "Platform/DiskArbitration/DiskArbitration.h"
#include "Platform/Kernel/IOKernel.h"
#include "Platform/Kernel/IOMedia.h"

#include <gtest/gtest.h>

namespace {

class DiskArbitrationTest : public ::testing::Test {
protected:
    DiskArbitrationTest() {
        disk->attachToParent(IORegistryEntry::getRegistryRoot());
        disk->registerService();
        // The lookup reads a member of this fixture through the captured pointer, so it must be
        // removed before the fixture is gone. Only disk4 counts as mounted.
        DAMountTable::setLookup([this](std::string_view bsdName) -> std::optional<std::filesystem::path> {
            if (bsdName == "disk4") return mounted;
            return std::nullopt;
        });
    }
    ~DiskArbitrationTest() override {
        DAMountTable::setLookup(nullptr);
        IOKernel::reset();
    }

    // An empty result means there is no description for the name.
    std::optional<PropertyTable> describe(const char* name) {
        return DADiskCopyDescription(DADiskCreateFromBSDName(DASessionCreate(), name));
    }

    OSSharedPtr<IOMedia> disk = IOMedia::wholeDisk();
    // A space, a letter outside ASCII and a number sign each need escaping in a URL. They become
    // %20, %C3%A9 (the two UTF-8 bytes) and %23, and the folder ends in a slash.
    std::filesystem::path mounted = "/tmp/r/Volumes/QXR CAM é#1";
};

TEST_F(DiskArbitrationTest, DescribesAMountedVolumeByItsEscapedFileURL) {
    auto description = describe("/dev/disk4");
    ASSERT_TRUE(description);
    EXPECT_EQ(description->at(kDADiskDescriptionVolumePathKey),
              PropertyValue("file:///tmp/r/Volumes/QXR%20CAM%20%C3%A9%231/"));
    EXPECT_EQ(description->at(kDADiskDescriptionMediaBSDNameKey), PropertyValue("disk4"));
}

TEST_F(DiskArbitrationTest, AnUnmountedDiskHasNoVolumeAndAMissingOneNoDescription) {
    // Partition 1 of the disk is found as disk4s1. The lookup knows no mount for that name, so it
    // has a description but no volume path.
    auto partition = disk->partition(1);
    partition->attach(disk.get());
    partition->registerService();
    auto description = describe("disk4s1");
    ASSERT_TRUE(description);
    EXPECT_FALSE(description->contains(kDADiskDescriptionVolumePathKey));
    EXPECT_FALSE(describe("disk7"));
    // A path that climbs out of the device folder is refused when the disk is created, before any
    // description is asked for.
    EXPECT_FALSE(DADiskCreateFromBSDName(DASessionCreate(), "/dev/../etc"));
}

}  // namespace
