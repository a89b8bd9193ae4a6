/*
 * Ties an object's built-in reference count to the lifetime of a pointer. The constructor tag
 * decides whether the count goes up, copies retain, moves transfer, and reset or destruction
 * releases.
 */
#pragma once

#include <cstddef>
#include <utility>

struct OSRetainTag {};
struct OSNoRetainTag {};
inline constexpr OSRetainTag OSRetain{};
inline constexpr OSNoRetainTag OSNoRetain{};

// Holds one reference to a kernel object: OSRetain takes a new one,
// OSNoRetain adopts one the caller already owns.
template <class T>
class OSSharedPtr {
public:
    OSSharedPtr() = default;
    OSSharedPtr(std::nullptr_t) {}
    OSSharedPtr(T* object, OSRetainTag) : object_(object) {
        if (object_) object_->retain();
    }
    OSSharedPtr(T* object, OSNoRetainTag) : object_(object) {}
    OSSharedPtr(const OSSharedPtr& other) : OSSharedPtr(other.object_, OSRetain) {}
    // Empties the source, so the count does not change and only one owner releases.
    OSSharedPtr(OSSharedPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    OSSharedPtr(const OSSharedPtr<U>& other) : OSSharedPtr(other.get(), OSRetain) {}
    ~OSSharedPtr() { reset(); }

    // The by-value parameter has already copied or moved the source. After the swap it carries the
    // old object and releases it on return, which also makes self-assignment harmless.
    OSSharedPtr& operator=(OSSharedPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const OSSharedPtr& other) const { return object_ == other.object_; }

    void reset() {
        // The member is cleared before the release, so code run by the object's destruction finds
        // this pointer already empty.
        if (object_) std::exchange(object_, nullptr)->release();
    }

private:
    T* object_ = nullptr;
};

template <class T>
OSSharedPtr<T> OSMakeShared() {
    // A new object already has count 1; retaining here would make it 2 and leak the object.
    return OSSharedPtr<T>(new T(), OSNoRetain);
}
