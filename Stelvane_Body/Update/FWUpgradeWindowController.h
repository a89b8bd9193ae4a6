/*
 * Gives the upgrade window its storyboard identifier and a registration hook; construction is
 * inherited unchanged from NSWindowController.
 */
#pragma once

#include "Platform/AppKit/NSWindowController.h"

class NSStoryboard;

// The firmware-upgrade dialog's window.
class FWUpgradeWindowController : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "FWUpgradeWindowController";

    using NSWindowController::NSWindowController;

    static void registerScene(NSStoryboard& storyboard);
};
