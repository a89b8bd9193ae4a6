#pragma once

#include "Platform/AppKit/NSSplitViewController.h"

class NSStoryboard;

// The main window's content: the navigation list on the left, the page area
// on the right, and a divider the user cannot drag.
class MainSplitView : public NSSplitViewController {
public:
    static constexpr const char* kIdentifier = "MainSplitView";

    // The split view with its two panes, and the scenes of the pages.
    static void registerScene(NSStoryboard& storyboard);

    QRect splitViewEffectiveRect(NSSplitView& splitView, QRect proposed, QRect drawn, long dividerIndex) override {
        return {};
    }

protected:
    void viewDidLoad() override;
};
