/*
 * Holds one replaceable lookup for the whole process and answers each volume query through it.
 */
#include "Platform/DiskArbitration/DAMountTable.h"

#include <memory>
#include <mutex>

namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<DAMountTable::Lookup> lookup;
};

Current& current() {
    static auto* c = new Current();
    return *c;
}

}  // namespace

void DAMountTable::setLookup(Lookup lookup) {
    std::lock_guard lock(current().mutex);
    current().lookup = lookup ? std::make_shared<Lookup>(std::move(lookup)) : nullptr;
}

std::optional<std::filesystem::path> DAMountTable::volumeFor(std::string_view bsdName) {
    // Sharing ownership lets the lookup run outside the lock: setLookup can replace it meanwhile
    // without destroying the one in use.
    std::shared_ptr<Lookup> lookup;
    {
        std::lock_guard lock(current().mutex);
        lookup = current().lookup;
    }
    if (!lookup) return std::nullopt;
    return (*lookup)(bsdName);
}
