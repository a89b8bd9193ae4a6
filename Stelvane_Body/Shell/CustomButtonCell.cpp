/*
 * Lets the style draw the button without its title and then draws the title itself, in a colour
 * that follows the enabled state.
 */
#include "Stelvane_Body/Shell/CustomButtonCell.h"

#include "Platform/AppKit/NSFont.h"

#include <QStyleOptionButton>
#include <QStylePainter>

NSColor CustomButtonCell::titleColor() const {
    return isEnabled() ? NSColor::blackColor() : NSColor::colorWithRed(142 / 255.0, 142 / 255.0, 147 / 255.0, 1);
}

// Text without attributes draws in the 12-point default font.
QRectF CustomButtonCell::drawTitle(QPainter& painter, const QString& title, const QRectF& frame) const {
    // Font and pen are put back for the caller's later drawing.
    painter.save();
    painter.setFont(NSFont::systemFontOfSize(12));
    painter.setPen(titleColor().qColor());
    QRectF drawn;
    painter.drawText(frame, Qt::AlignCenter, title, &drawn);
    painter.restore();
    return drawn;
}

void CustomButtonCell::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without this the style would draw the title as well, beneath the one drawn below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    drawTitle(painter, text(), style()->subElementRect(QStyle::SE_PushButtonContents, &option, this));
}
