/*
 * Makes a split view its own view and fills it with the child controllers' views, holding the
 * controllers so that they live on with their panes.
 */
#include "Platform/AppKit/NSSplitViewController.h"

#include "Platform/AppKit/NSSplitView.h"

// The cast relies on loadView, so an override of it must also set an NSSplitView.
NSSplitView* NSSplitViewController::splitView() { return static_cast<NSSplitView*>(view()); }

void NSSplitViewController::loadView() {
    auto* splitView = new NSSplitView;
    splitView->setDelegate(this);
    setView(splitView);
}

void NSSplitViewController::addSplitViewItem(std::shared_ptr<NSViewController> controller) {
    splitView()->addWidget(controller->view());
    items_.push_back(std::move(controller));
}
