/*
 * Paints a fixed line over the base row when the row is a separator.
 */
#include "Stelvane_Body/Settings/SettingsRowView.h"

#include <QPainter>

void SettingsRowView::paintEvent(QPaintEvent* event) {
    NSTableRowView::paintEvent(event);
    if (!isSeparator) return;
    QPainter painter(this);
    painter.fillRect(kSeparatorLine, kSeparatorColor);
}
