#pragma once

#include <QLabel>

// A text field whose text keeps `leftPadding` from both of its sides.
class PaddedTextField : public QLabel {
public:
    explicit PaddedTextField(const QString& text = {}, QWidget* parent = nullptr);

    double leftPadding() const { return leftPadding_; }
    void setLeftPadding(double padding);

    // Where the text is drawn for the given bounds.
    QRectF drawingRectForBounds(const QRectF& bounds) const;

private:
    double leftPadding_ = 2.0;
};
