/*
 * Creates disks that reserve a unit number in a process-wide set, and partitions that borrow the
 * number of their disk. The unit goes from the set into the object and its properties, and
 * finalizing the whole disk gives it back.
 */
#include "Platform/Kernel/IOMedia.h"

#include <mutex>
#include <set>

OSDefineMetaClassAndStructors(IOMedia, IOService)

namespace {

// disk0 to disk3 are the machine's own disks.
constexpr int kFirstRemovableUnit = 4;

struct Units {
    std::mutex mutex;
    std::set<int> taken;
};

Units& units() {
    static auto* u = new Units();
    return *u;
}

}  // namespace

OSSharedPtr<IOMedia> IOMedia::named(int unit, bool whole, const std::string& bsdName) {
    auto media = OSMakeShared<IOMedia>();
    media->unit_ = unit;
    media->whole_ = whole;
    media->setName(whole ? "Media" : "Untitled");
    media->setProperty("BSD Name", bsdName);
    media->setProperty("BSD Unit", unit);
    media->setProperty("Whole", whole);
    return media;
}

OSSharedPtr<IOMedia> IOMedia::wholeDisk() {
    int unit = kFirstRemovableUnit;
    {
        // Search and insertion share one lock, or two disks could pick the same unit. With 4 and 6
        // taken, the result is 5.
        std::lock_guard lock(units().mutex);
        while (units().taken.contains(unit)) ++unit;
        units().taken.insert(unit);
    }
    return named(unit, true, "disk" + std::to_string(unit));
}

OSSharedPtr<IOMedia> IOMedia::partition(int index) const {
    return named(unit_, false, "disk" + std::to_string(unit_) + "s" + std::to_string(index));
}

bool IOMedia::finalize(IOOptionBits options) {
    // A partition must not free the unit: its disk may still be using it.
    if (whole_) {
        std::lock_guard lock(units().mutex);
        units().taken.erase(unit_);
    }
    return IOService::finalize(options);
}
