/*
 * Keeps a label's text off its sides by turning the padding into contents margins.
 */
#include "Stelvane_Body/Shell/PaddedTextField.h"

#include <cmath>

PaddedTextField::PaddedTextField(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setLeftPadding(leftPadding_);
}

void PaddedTextField::setLeftPadding(double padding) {
    leftPadding_ = padding;
    // Margins are whole pixels, so 2.5 becomes 3, while leftPadding() still returns 2.5.
    const int margin = static_cast<int>(std::lround(padding));
    setContentsMargins(margin, 0, margin, 0);
}

// The label draws inside its frame and contents margins, as here.
QRectF PaddedTextField::drawingRectForBounds(const QRectF& bounds) const {
    const double frame = frameWidth();
    return bounds.marginsRemoved(QMarginsF(contentsMargins())).adjusted(frame, frame, -frame, -frame);
}
