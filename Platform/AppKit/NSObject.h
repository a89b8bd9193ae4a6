#pragma once

#include <memory>

// The root of the objects a storyboard hands out: their class is checked with
// std::dynamic_pointer_cast. Objects that windows or the application keep hold
// of are made with std::make_shared.
class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    virtual ~NSObject() = default;
};
