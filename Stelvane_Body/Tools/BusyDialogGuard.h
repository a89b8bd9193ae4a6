#pragma once

#include "Platform/AppKit/NSWindowDelegate.h"

class NSWindow;

// The delegate of a maintenance or unlock dialog's window. While the dialog
// works (its busy indicator shows) the close box does nothing, as its
// disabled Cancel: the work would go on unseen and its result be dropped.
class BusyDialogGuard : public NSWindowDelegate {
public:
    // Makes the one guard the window's delegate.
    static void guard(NSWindow& window);
    bool windowShouldClose(NSWindow& sender) override;
};
