#pragma once

#include "Platform/AppKit/NSSplitViewDelegate.h"
#include "Platform/AppKit/NSViewController.h"

#include <memory>
#include <vector>

class NSSplitView;

// A view controller whose view is a split view with one pane per child
// controller, left to right; it is the split view's delegate.
class NSSplitViewController : public NSViewController, public NSSplitViewDelegate {
public:
    NSSplitView* splitView();
    // Appends the controller's view as the next pane; the split view controller keeps the controller.
    void addSplitViewItem(std::shared_ptr<NSViewController> controller);
    const std::vector<std::shared_ptr<NSViewController>>& splitViewItems() const { return items_; }

protected:
    void loadView() override;

private:
    std::vector<std::shared_ptr<NSViewController>> items_;
};
