#pragma once

#include "Platform/Kernel/IOTypes.h"
#include "Platform/Kernel/OSObject.h"
#include "Platform/Kernel/OSSharedPtr.h"
#include "Platform/Kernel/PropertyValue.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An object of the kernel registry: a name, a unique id, its own property
// table and its links in the IOService plane (the only plane here).
class IORegistryEntry : public OSObject {
    OSDeclareDefaultStructors(IORegistryEntry)

public:
    using OSObject::init;
    // Starts the property table from a copy of the dictionary.
    virtual bool init(const PropertyTable* dictionary);

    static IORegistryEntry* getRegistryRoot();

    UInt64 getRegistryEntryID() const { return entryID_; }
    std::string getName() const;
    void setName(std::string name);

    // This object's own table only.
    std::optional<PropertyValue> getProperty(std::string_view key) const;
    void setProperty(const std::string& key, PropertyValue value);
    void removeProperty(std::string_view key);
    PropertyTable dictionaryWithProperties() const;

    // This object, then its children (or, with kIORegistryIterateParents, its
    // parents): only the next level, or all levels depth-first with
    // kIORegistryIterateRecursively.
    std::optional<PropertyValue> searchProperty(std::string_view key, IOOptionBits options) const;

    bool attachToParent(IORegistryEntry* parent);
    void detachFromParent(IORegistryEntry* parent);
    std::vector<OSSharedPtr<IORegistryEntry>> getParents() const;
    std::vector<OSSharedPtr<IORegistryEntry>> getChildren() const;

protected:
    // Guards every object's plane links (and what IOService keeps beside them).
    static std::mutex& topologyMutex();
    // Under topologyMutex().
    const std::vector<IORegistryEntry*>& parentsLocked() const { return parents_; }
    const std::vector<IORegistryEntry*>& childrenLocked() const { return children_; }

private:
    static UInt64 nextEntryID();

    const UInt64 entryID_ = nextEntryID();
    mutable std::mutex propertiesMutex_;
    std::string name_;
    PropertyTable properties_;
    std::vector<IORegistryEntry*> parents_;   // each holds a reference
    std::vector<IORegistryEntry*> children_;  // each holds a reference
};
