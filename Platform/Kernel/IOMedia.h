#pragma once

#include "Platform/Kernel/IOService.h"

// A disk or one of its partitions, named for the BSD layer: diskN for the
// whole disk, diskNsK for its partitions.
class IOMedia : public IOService {
    OSDeclareDefaultStructors(IOMedia)

public:
    // Takes the lowest free unit; the unit is free again once the disk is terminated.
    static OSSharedPtr<IOMedia> wholeDisk();
    OSSharedPtr<IOMedia> partition(int index) const;

    bool finalize(IOOptionBits options) override;

private:
    static OSSharedPtr<IOMedia> named(int unit, bool whole, const std::string& bsdName);

    int unit_ = -1;
    bool whole_ = false;
};
