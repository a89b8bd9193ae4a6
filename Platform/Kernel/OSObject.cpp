/*
 * Counts references for the root class and destroys an object through the virtual free when the
 * last one goes.
 */
#include "Platform/Kernel/OSObject.h"

namespace {

// The root class cannot be instantiated by name; asking yields null.
OSObject* noAllocation() { return nullptr; }

}  // namespace

constinit OSMetaClass OSObject::gMetaClass{"OSObject", nullptr, &noAllocation};

OSObject::OSObject() { gMetaClass.instanceConstructed(); }

OSObject::~OSObject() { gMetaClass.instanceDestructed(); }

const OSMetaClass* OSObject::getMetaClass() const { return &gMetaClass; }

bool OSObject::init() { return true; }

void OSObject::retain() const { retainCount_.fetch_add(1, std::memory_order_relaxed); }

void OSObject::release() const {
    // fetch_sub returns the old count, so 1 means this was the last reference. Acquire-release
    // ordering makes other threads' earlier writes visible before the object is destroyed.
    if (retainCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) const_cast<OSObject*>(this)->free();
}

void OSObject::free() { delete this; }
