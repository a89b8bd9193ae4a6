#pragma once

#include "Platform/AppKit/NSViewController.h"

// One item of a collection view: a view controller whose view the collection
// view shows. Subclasses show the selection by overriding setSelected.
class NSCollectionViewItem : public NSViewController {
public:
    bool isSelected() const { return selected_; }
    // Set by the collection view whenever its selection changes, by code or by the user.
    virtual void setSelected(bool selected) { selected_ = selected; }

private:
    bool selected_ = false;
};
