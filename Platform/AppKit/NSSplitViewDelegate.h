#pragma once

#include <QRect>

class NSSplitView;

// What a split view asks about its dividers.
class NSSplitViewDelegate {
public:
    virtual ~NSSplitViewDelegate() = default;
    // Where the divider can be grabbed, in the split view's coordinates; an
    // empty rectangle makes it one the user cannot drag. The base keeps `proposed`.
    virtual QRect splitViewEffectiveRect(NSSplitView& splitView, QRect proposed, QRect drawn, long dividerIndex) {
        return proposed;
    }
};
