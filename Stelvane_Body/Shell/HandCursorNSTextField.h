#pragma once

#include "Platform/AppKit/NSResponder.h"

#include <QLabel>

// A label that shows the pointing hand while it is enabled and the arrow while not.
class HandCursorNSTextField : public QLabel, public NSResponder {
public:
    explicit HandCursorNSTextField(const QString& text = {}, QWidget* parent = nullptr);

    // For the layouts that build it: tracks the pointer over its bounds.
    void awakeFromNib();
    void resetCursorRects();

protected:
    void changeEvent(QEvent* event) override;
};
