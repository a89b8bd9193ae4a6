#pragma once

class NSTrackingArea;

enum class NSEventType { mouseEntered, mouseExited };

// A pointer event as a tracking area's owner receives it.
class NSEvent {
public:
    NSEvent(NSEventType type, const NSTrackingArea& trackingArea) : type_(type), trackingArea_(&trackingArea) {}

    NSEventType type() const { return type_; }
    const NSTrackingArea& trackingArea() const { return *trackingArea_; }

private:
    NSEventType type_;
    const NSTrackingArea* trackingArea_;
};
