#pragma once

#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageScaling.h"
#include "Platform/AppKit/NSView.h"

#include <optional>


// Shows an NSImage in its bounds, scaled to fit keeping its proportions or to
// fill them. A template image takes the tint colour when there is one. On a
// layer-backed view, contents set on the layer replace the image until the
// image is set again.
class NSImageView : public NSView {
public:
    explicit NSImageView(QWidget* parent = nullptr) : NSView(parent) {}

    const std::shared_ptr<const NSImage>& image() const { return image_; }
    void setImage(std::shared_ptr<const NSImage> image);
    NSImageScaling imageScaling() const { return imageScaling_; }
    void setImageScaling(NSImageScaling scaling);
    const std::optional<NSColor>& contentTintColor() const { return contentTintColor_; }
    void setContentTintColor(std::optional<NSColor> color);

    QSize sizeHint() const override;

protected:
    void drawRect(const QRectF& dirtyRect) override;

private:
    QRectF imageRect() const;

    std::shared_ptr<const NSImage> image_;
    NSImageScaling imageScaling_ = NSImageScaling::proportionallyUpOrDown;
    std::optional<NSColor> contentTintColor_;
};

// Draws `image` into `target`, in `tint` when the image is a template and a tint is given.
void drawImageTinted(QPainter& painter, const NSImage& image, const QRectF& target, const std::optional<NSColor>& tint);
