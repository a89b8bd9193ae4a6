#pragma once

#include "Platform/AppKit/NSColor.h"

#include <QSplitter>

#include <string>

class NSSplitViewDelegate;

// Panes side by side with thin dividers between them, drawn in the divider colour.
class NSSplitView : public QSplitter {
public:
    explicit NSSplitView(QWidget* parent = nullptr);

    // Not owned; nullptr lets every divider be dragged.
    NSSplitViewDelegate* delegate() const { return delegate_; }
    void setDelegate(NSSplitViewDelegate* delegate) { delegate_ = delegate; }

    // Key-value coding of the split view's settable keys: "dividerColor" only;
    // any other key throws std::invalid_argument.
    void setValueForKey(const NSColor& value, const std::string& key);
    const NSColor& dividerColor() const { return dividerColor_; }

    // Whether the user can drag the divider at `index` (asks the delegate).
    bool canDragDivider(long index);

protected:
    QSplitterHandle* createHandle() override;

private:
    class Divider;

    NSSplitViewDelegate* delegate_ = nullptr;
    NSColor dividerColor_ = NSColor::colorWithRed(0.85, 0.85, 0.85, 1);
};
