#pragma once

#include <memory>

class NSViewController;

// The four pages of the main window, each made from storyboard "Main" on
// first use and kept for the life of the process, so a page keeps its state
// while others are shown. Main thread only.
class RightViewContainer {
public:
    RightViewContainer() = delete;

    static NSViewController& warningPage();
    static NSViewController& settingsPage();
    static NSViewController& statusPage();
    static NSViewController& toolsPage();
    // The page of a navigation index: 0 status, 1 settings, 2 tools; nullptr for another.
    static NSViewController* pageAt(long index);
};
