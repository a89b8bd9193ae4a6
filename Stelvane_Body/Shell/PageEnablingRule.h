#pragma once

#include <cstddef>

// Which pages of the main window may be used for the cameras plugged in:
// one camera at a time, and a camera in webcam mode has only its status.
class PageEnablingRule {
public:
    enum class Case {
        severalCameras,  // the warning page; nothing can be chosen
        allPages,        // one camera in mass-storage mode
        statusOnly,      // no camera, or one in webcam mode
    };

    PageEnablingRule() = delete;

    static Case decide(std::size_t cameras, bool firstInWebcamMode);
    static bool isSelectable(Case c) { return c == Case::allPages; }
    // Whether the navigation item at `index` can be used (its title black).
    static bool isEnabled(Case c, std::size_t index);
};
