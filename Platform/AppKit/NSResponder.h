#pragma once

#include "Platform/AppKit/NSEvent.h"
#include "Platform/AppKit/NSObject.h"

// What a tracking area's owner answers to; the base does nothing.
class NSResponder : public NSObject {
public:
    virtual void mouseEntered(const NSEvent& event) {}
    virtual void mouseExited(const NSEvent& event) {}
};
