/*
 * Keeps a graph of named objects with property tables. Each link is stored at both ends and each
 * end holds a reference, so attaching and detaching change both sides together under one
 * process-wide lock. Names and properties have a lock per object instead. Readers get copies or
 * retained snapshots, so they can go on working after the lock is released.
 */
#include "Platform/Kernel/IORegistryEntry.h"

#include <algorithm>
#include <atomic>

OSDefineMetaClassAndStructors(IORegistryEntry, OSObject)

UInt64 IORegistryEntry::nextEntryID() {
    // Atomic, because entries may be created on several threads at once; each takes the next
    // number.
    static std::atomic<UInt64> next{0x100000100};
    return next++;
}

bool IORegistryEntry::init(const PropertyTable* dictionary) {
    if (!OSObject::init()) return false;
    if (dictionary) {
        std::lock_guard lock(propertiesMutex_);
        properties_ = *dictionary;
    }
    return true;
}

IORegistryEntry* IORegistryEntry::getRegistryRoot() {
    // Allocated once and not deleted, so the root outlives static destruction at process exit.
    static IORegistryEntry* root = [] {
        auto* entry = new IORegistryEntry();
        entry->setName("Root");
        return entry;
    }();
    return root;
}

std::mutex& IORegistryEntry::topologyMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

std::string IORegistryEntry::getName() const {
    std::lock_guard lock(propertiesMutex_);
    // An entry without a name of its own answers with its class name.
    return name_.empty() ? getMetaClass()->getClassName() : name_;
}

void IORegistryEntry::setName(std::string name) {
    std::lock_guard lock(propertiesMutex_);
    name_ = std::move(name);
}

std::optional<PropertyValue> IORegistryEntry::getProperty(std::string_view key) const {
    std::lock_guard lock(propertiesMutex_);
    auto found = properties_.find(key);
    // An absent key gives nullopt; otherwise the caller gets a copy that later changes to the
    // table don't affect.
    if (found == properties_.end()) return std::nullopt;
    return found->second;
}

void IORegistryEntry::setProperty(const std::string& key, PropertyValue value) {
    std::lock_guard lock(propertiesMutex_);
    properties_.insert_or_assign(key, std::move(value));
}

void IORegistryEntry::removeProperty(std::string_view key) {
    std::lock_guard lock(propertiesMutex_);
    if (auto found = properties_.find(key); found != properties_.end()) properties_.erase(found);
}

PropertyTable IORegistryEntry::dictionaryWithProperties() const {
    std::lock_guard lock(propertiesMutex_);
    return properties_;
}

std::optional<PropertyValue> IORegistryEntry::searchProperty(std::string_view key, IOOptionBits options) const {
    if (auto value = getProperty(key)) return value;
    const bool recursive = options & kIORegistryIterateRecursively;
    // Walks a retained snapshot without holding the topology lock, which getParents and
    // getChildren take again at each deeper level. The first hit ends the search, so with children
    // A and B a match anywhere below A wins over one in B itself.
    for (const auto& next : (options & kIORegistryIterateParents) ? getParents() : getChildren()) {
        if (auto value = recursive ? next->searchProperty(key, options) : next->getProperty(key)) return value;
    }
    return std::nullopt;
}

bool IORegistryEntry::attachToParent(IORegistryEntry* parent) {
    std::lock_guard lock(topologyMutex());
    // Refusing a second link to the same parent keeps one entry on each side per pair, which
    // detachFromParent relies on when it erases one.
    if (!parent || parent == this || std::ranges::find(parents_, parent) != parents_.end()) return false;
    parent->retain();
    parents_.push_back(parent);
    // The parent's list holds this object, just as parents_ holds the parent; both references are
    // given back in detachFromParent.
    retain();
    parent->children_.push_back(this);
    return true;
}

void IORegistryEntry::detachFromParent(IORegistryEntry* parent) {
    {
        std::lock_guard lock(topologyMutex());
        auto link = std::ranges::find(parents_, parent);
        // Returning here leaves the reference counts alone when the two were not linked.
        if (link == parents_.end()) return;
        parents_.erase(link);
        // The search must succeed, since both halves of a link are added and removed under the
        // same lock.
        parent->children_.erase(std::ranges::find(parent->children_, this));
    }
    // Outside the lock: either release may free an object.
    parent->release();
    // Comes last because it may drop the final reference to this object; no member may be used
    // after it.
    release();
}

namespace {

// Call with the topology lock held: the links' own references keep the raw pointers alive until
// each has been retained.
std::vector<OSSharedPtr<IORegistryEntry>> retained(const std::vector<IORegistryEntry*>& entries) {
    std::vector<OSSharedPtr<IORegistryEntry>> result;
    result.reserve(entries.size());
    for (auto* entry : entries) result.emplace_back(entry, OSRetain);
    return result;
}

}  // namespace

std::vector<OSSharedPtr<IORegistryEntry>> IORegistryEntry::getParents() const {
    std::lock_guard lock(topologyMutex());
    return retained(parents_);
}

std::vector<OSSharedPtr<IORegistryEntry>> IORegistryEntry::getChildren() const {
    std::lock_guard lock(topologyMutex());
    return retained(children_);
}
