#pragma once

#include "Platform/Kernel/OSMetaClass.h"

#include <atomic>

// The root of the kernel's reference-counted classes. An object starts with
// one reference, owned by whoever allocated it; the last release frees it.
class OSObject {
public:
    static OSMetaClass gMetaClass;
    virtual const OSMetaClass* getMetaClass() const;

    OSObject(const OSObject&) = delete;
    OSObject& operator=(const OSObject&) = delete;

    virtual bool init();
    void retain() const;
    void release() const;
    int getRetainCount() const { return retainCount_.load(); }

protected:
    OSObject();
    virtual ~OSObject();
    // Runs when the last reference goes.
    virtual void free();

private:
    mutable std::atomic<int> retainCount_{1};
};

#define OSDynamicCast(type, instance) dynamic_cast<type*>(instance)
