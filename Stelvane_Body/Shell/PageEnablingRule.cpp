/*
 * Maps the camera count and the first camera's mode to a case, then answers per navigation item.
 */
#include "Stelvane_Body/Shell/PageEnablingRule.h"

PageEnablingRule::Case PageEnablingRule::decide(std::size_t cameras, bool firstInWebcamMode) {
    if (cameras >= 2) return Case::severalCameras;
    // With no camera the mode flag has no effect.
    if (cameras == 1 && !firstInWebcamMode) return Case::allPages;
    return Case::statusOnly;
}

bool PageEnablingRule::isEnabled(Case c, std::size_t index) {
    switch (c) {
    case Case::severalCameras: return false;
    case Case::allPages: return true;
    case Case::statusOnly: return index == 0;
    }
    return false;
}
