#pragma once

#include "Platform/AppKit/NSColor.h"

#include <QPushButton>

// A button whose title is drawn centred, black while enabled and grey while
// not, as plain text: the title's own font is not used.
class CustomButtonCell : public QPushButton {
public:
    using QPushButton::QPushButton;

    NSColor titleColor() const;
    // Draws `title` in `frame` and gives the rectangle the text took.
    QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& frame) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
