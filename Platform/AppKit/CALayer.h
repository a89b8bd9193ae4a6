#pragma once

#include "Platform/AppKit/CABasicAnimation.h"
#include "Platform/AppKit/CGImage.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/Foundation/Clock.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DispatchSourceTimer;
class QPainter;
class QWidget;

// The layer behind a layer-backed view: its background and contents are
// painted under the view's own drawing, its border over it. Its animations
// are drawn while the view is on screen: "opacity", "transform.scale" and
// "transform.rotation.z" over the view and all inside it, "contents" as a
// fade from one bitmap to the other in place of the view's own drawing.
class CALayer : public QObject {
    Q_OBJECT

public:
    ~CALayer() override;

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
    // The layer's contents, or a contents animation, show instead of the view's own drawing.
    bool replacesViewDrawing() const;
    // The view shows its own drawing again (a view that refreshes its layer).
    void contentsFromView();

    struct Animation {
        std::optional<std::string> key;
        CABasicAnimation animation;
        Clock::Time beginTime{};  // when it was added
    };
    // Starts the animation now. One under a key replaces the one already there under that key.
    void addAnimation(CABasicAnimation animation, std::optional<std::string> key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // In the order they were added.
    const std::vector<Animation>& animations() const { return animations_; }
    // The keys of the animations added with one.
    std::vector<std::string> animationKeys() const;
    const CABasicAnimation* animationForKey(const std::string& key) const;

    // A contents animation's two bitmaps, shown as `to` over `from` by `progress`.
    struct ContentsFade {
        CGImageRef from;
        CGImageRef to;
        double progress = 0;
    };
    // What the layer shows at this moment on the clock, its animations applied
    // (the last one added wins for a property).
    struct Presentation {
        double opacity = 1;
        double scale = 1;
        double rotation = 0;  // radians, counter-clockwise as on screen
        std::optional<ContentsFade> contents;
    };
    Presentation presentation() const;
    // A frame of the animations: the view shows them as they are now.
    void drawAnimationFrame();
    // The view is shown and an animation moves something.
    bool isAnimatingOnScreen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CALayer(QWidget& view);
    template <typename Value>
    void assign(Value& field, Value value);
    void changed();
    void paintUnderView();
    void paintBorder();
    void paintContentsFade(QPainter& painter, const ContentsFade& fade);
    void animationsChanged();
    bool animates(bool (*keyPath)(const std::string&)) const;
    void usePresentationEffect(bool use);
    void removeFinishedAnimations();
    void scheduleRemovalOfTheNextToFinish();

    QWidget& view_;
    std::optional<NSColor> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    NSColor borderColor_ = NSColor::blackColor();
    std::optional<CGImageRef> contents_;
    std::vector<Animation> animations_;
    std::unique_ptr<DispatchSourceTimer> removal_;  // at the end of the next finite animation
};
