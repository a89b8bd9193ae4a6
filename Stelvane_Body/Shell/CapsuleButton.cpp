/*
 * Shows the checked state of a push button through its layer's background and its title's colour.
 * The toggled signal runs updateLayer, which sets both and asks for a repaint, and paintEvent then
 * draws the title in the stored tint.
 */
#include "Stelvane_Body/Shell/CapsuleButton.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSFont.h"

#include <QPainter>

#include <cmath>

CapsuleButton::CapsuleButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFlat(true);
    CALayer::layerFor(*this).setCornerRadius(12);
    setFont(NSFont::systemFontOfSize(13, NSFont::Weight::medium));
    setCheckable(true);
    connect(this, &QPushButton::toggled, this, [this] { updateLayer(); });
    // No signal has been sent yet, so the unchecked colours are set here.
    updateLayer();
}

void CapsuleButton::setContentInsets(NSEdgeInsets insets) {
    contentInsets_ = insets;
    // Makes the layout ask for sizeHint again, which depends on the insets.
    updateGeometry();
}

QSize CapsuleButton::baseIntrinsicContentSize() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()), metrics.height()};
}

QSize CapsuleButton::intrinsicContentSize() const {
    const QSize base = baseIntrinsicContentSize();
    // The two sides are added before rounding: the default insets add 28 across and 8 downwards.
    return {base.width() + static_cast<int>(std::lround(contentInsets_.left + contentInsets_.right)),
            base.height() + static_cast<int>(std::lround(contentInsets_.top + contentInsets_.bottom))};
}

void CapsuleButton::updateLayer() {
    const bool on = isChecked();
    CALayer::layerFor(*this).setBackgroundColor(on ? NSColor::systemBlueColor() : NSColor::controlColor());
    contentTintColor_ = on ? NSColor::whiteColor() : NSColor::labelColor();
    update();
}

// The layer draws the capsule; only the title is drawn here, with no bezel or focus ring.
void CapsuleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(contentTintColor_.qColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
