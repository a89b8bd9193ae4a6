#pragma once

#include "Platform/AppKit/NSColor.h"

#include <QObject>

#include <optional>

class QWidget;

// The layer behind a layer-backed view: its background and border are painted
// under the view's own drawing.
class CALayer : public QObject {
    Q_OBJECT

public:
    // view.wantsLayer = YES: the view's layer, made on the first call.
    static CALayer& layerFor(QWidget& view);
    // view.layer: nullptr while the view is not layer-backed.
    static CALayer* layerOf(const QWidget& view);

    const std::optional<NSColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<NSColor> color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    const NSColor& borderColor() const { return borderColor_; }
    void setBorderColor(const NSColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CALayer(QWidget& view);
    void changed();
    void paint();

    QWidget& view_;
    std::optional<NSColor> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    NSColor borderColor_ = NSColor::blackColor();
};
