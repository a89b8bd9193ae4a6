/*
 * Finds and allocates kernel classes by name through one process-wide table, and answers
 * conformance by walking superclass links. A class has to go through registerClass before a lookup
 * can find it. The table's mutex covers registration, lookup and clearing, but not allocation.
 */
#include "Platform/Kernel/OSMetaClass.h"

#include "Platform/Kernel/IOLib.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct ClassTable {
    std::mutex mutex;
    std::map<std::string, const OSMetaClass*, std::less<>> byName;
};

ClassTable& classTable() {
    // Never deleted, so the table stays usable while static objects are being destroyed.
    static ClassTable* table = new ClassTable();
    return *table;
}

}  // namespace

bool OSMetaClass::conformsTo(std::string_view className) const {
    for (const OSMetaClass* meta = this; meta; meta = meta->superClass_) {
        // Compares names, not addresses, and needs no registration.
        if (className == meta->className_) return true;
    }
    return false;
}

void OSMetaClass::reservedCalled(int index) const {
    IOLog("%s: reserved virtual slot %d called\n", className_, index);
}

void OSMetaClass::registerClass(const OSMetaClass& metaClass) {
    std::lock_guard lock(classTable().mutex);
    // A second class of the same name replaces the first. Only the address is kept, so the
    // meta-class must outlive its entry.
    classTable().byName[metaClass.className_] = &metaClass;
}

const OSMetaClass* OSMetaClass::getMetaClassWithName(std::string_view className) {
    std::lock_guard lock(classTable().mutex);
    auto found = classTable().byName.find(className);
    return found == classTable().byName.end() ? nullptr : found->second;
}

OSObject* OSMetaClass::allocClassWithName(std::string_view className) {
    const OSMetaClass* meta = getMetaClassWithName(className);
    // The lock is already released here, so a constructor may use the table itself.
    return meta ? meta->alloc() : nullptr;
}

void OSMetaClass::unregisterAllClasses() {
    std::lock_guard lock(classTable().mutex);
    classTable().byName.clear();
}
