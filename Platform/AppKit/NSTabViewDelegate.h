#pragma once

class NSTabView;
class NSTabViewItem;

// Asked before a tab is selected, by the user or by code.
class NSTabViewDelegate {
public:
    virtual ~NSTabViewDelegate() = default;
    // false keeps the tab that is selected now.
    virtual bool tabViewShouldSelectTabViewItem(NSTabView& tabView, NSTabViewItem* item) { return true; }
};
