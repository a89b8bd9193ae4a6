#pragma once

#include "Platform/AppKit/CABasicAnimation.h"
#include "Platform/AppKit/CGImage.h"
#include "Platform/AppKit/NSColor.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

class QWidget;

// The layer behind a layer-backed view: its background and contents are
// painted under the view's own drawing, its border over it. Animations are kept as a list.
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

    // layer.contents: nullptr when cleared or never set.
    CGImageRef contents() const { return contents_.value_or(nullptr); }
    // Set (even to nullptr), the contents replace what the view draws itself.
    void setContents(CGImageRef contents);
    bool hasOwnContents() const { return contents_.has_value(); }
    // The view shows its own drawing again (a view that refreshes its layer).
    void contentsFromView();

    struct Animation {
        std::optional<std::string> key;
        CABasicAnimation animation;
    };
    // An animation under a key replaces the one already there under that key.
    void addAnimation(CABasicAnimation animation, std::optional<std::string> key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // In the order they were added.
    const std::vector<Animation>& animations() const { return animations_; }
    // The keys of the animations added with one.
    std::vector<std::string> animationKeys() const;
    const CABasicAnimation* animationForKey(const std::string& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CALayer(QWidget& view);
    template <typename Value>
    void assign(Value& field, Value value);
    void changed();
    void paintUnderView();
    void paintBorder();

    QWidget& view_;
    std::optional<NSColor> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    NSColor borderColor_ = NSColor::blackColor();
    std::optional<CGImageRef> contents_;
    std::vector<Animation> animations_;
};
