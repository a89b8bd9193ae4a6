#pragma once

#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSEdgeInsets.h"

#include <QPushButton>

// A pill-shaped toggle: each click flips it on or off before `clicked` is
// emitted; blue with a white title when on.
class CapsuleButton : public QPushButton {
public:
    explicit CapsuleButton(const QString& title, QWidget* parent = nullptr);

    NSEdgeInsets contentInsets() const { return contentInsets_; }
    void setContentInsets(NSEdgeInsets insets);
    const NSColor& contentTintColor() const { return contentTintColor_; }

    // The title's own size grown by the insets.
    QSize intrinsicContentSize() const;
    QSize sizeHint() const override { return intrinsicContentSize(); }
    void updateLayer();

protected:
    virtual QSize baseIntrinsicContentSize() const;
    void paintEvent(QPaintEvent* event) override;

private:
    NSEdgeInsets contentInsets_{4, 14, 4, 14};
    NSColor contentTintColor_ = NSColor::labelColor();
};
