#pragma once

#include <atomic>
#include <string_view>

class OSObject;

// Run-time type information of a kernel class: its name, its superclass, how
// to allocate it, and how many instances of it (and its subclasses) live.
// Classes become allocatable by name only when registered explicitly (a driver
// bundle registers its classes when it is loaded).
class OSMetaClass {
public:
    using Allocator = OSObject* (*)();

    constexpr OSMetaClass(const char* className, const OSMetaClass* superClass, Allocator allocator)
        : className_(className), superClass_(superClass), allocator_(allocator) {}
    OSMetaClass(const OSMetaClass&) = delete;
    OSMetaClass& operator=(const OSMetaClass&) = delete;

    const char* getClassName() const { return className_; }
    const OSMetaClass* getSuperClass() const { return superClass_; }
    // True when this class is the named class or derives from it.
    bool conformsTo(std::string_view className) const;
    OSObject* alloc() const { return allocator_(); }

    int getInstanceCount() const { return instances_.load(); }
    void instanceConstructed() const { ++instances_; }
    void instanceDestructed() const { --instances_; }

    // What a reserved virtual slot does when something calls it.
    void reservedCalled(int index) const;

    static void registerClass(const OSMetaClass& metaClass);
    static const OSMetaClass* getMetaClassWithName(std::string_view className);
    static OSObject* allocClassWithName(std::string_view className);
    static void unregisterAllClasses();

private:
    const char* className_;
    const OSMetaClass* superClass_;
    Allocator allocator_;
    mutable std::atomic<int> instances_{0};
};

// Declares the meta-class, the allocator and the default constructor and
// destructor of a kernel class.
#define OSDeclareDefaultStructors(className)          \
public:                                               \
    static OSMetaClass gMetaClass;                    \
    static OSObject* MetaClassAlloc();                \
    const OSMetaClass* getMetaClass() const override; \
    className();                                      \
    ~className() override;                            \
                                                      \
private:

#define OSDefineMetaClassAndStructors(className, superclassName)                                        \
    constinit OSMetaClass className::gMetaClass{#className, &superclassName::gMetaClass,                \
                                                &className::MetaClassAlloc};                            \
    OSObject* className::MetaClassAlloc() { return new className(); }                                   \
    const OSMetaClass* className::getMetaClass() const { return &gMetaClass; }                          \
    className::className() { gMetaClass.instanceConstructed(); }                                        \
    className::~className() { gMetaClass.instanceDestructed(); }

// Room for later virtual functions: a reserved slot only reports its call.
#define OSMetaClassDeclareReservedUnused(className, index) \
public:                                                    \
    virtual void _RESERVED##className##index()

#define OSMetaClassDefineReservedUnused(className, index) \
    void className::_RESERVED##className##index() { gMetaClass.reservedCalled(index); }
