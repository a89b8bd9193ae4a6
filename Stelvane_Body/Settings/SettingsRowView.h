#pragma once

#include "Platform/AppKit/NSTableRowView.h"

#include <QColor>
#include <QRect>

// The settings tables' row view: a separator row draws a thin line between
// two groups of settings.
class SettingsRowView : public NSTableRowView {
public:
    static constexpr const char* kIdentifier = "RowView";
    static constexpr QRect kSeparatorLine{137, 15, 460, 1};
    static inline const QColor kSeparatorColor{245, 245, 210};

    using NSTableRowView::NSTableRowView;

    bool isSeparator = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};
