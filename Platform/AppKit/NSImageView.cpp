/*
 * Shows an image in a view, painting with the current graphics context. The setters store their
 * value and ask for a redraw; a new image also changes the size hint and makes an existing layer
 * take its contents from the view again. Tinted templates are coloured in a separate buffer before
 * they reach the view.
 */
#include "Platform/AppKit/NSImageView.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSGraphicsContext.h"

#include <QPainter>

void NSImageView::setImage(std::shared_ptr<const NSImage> image) {
    image_ = std::move(image);
    if (CALayer* layer = CALayer::layerOf(*this)) layer->contentsFromView();
    updateGeometry();
    setNeedsDisplay(true);
}

void NSImageView::setImageScaling(NSImageScaling scaling) {
    imageScaling_ = scaling;
    setNeedsDisplay(true);
}

void NSImageView::setContentTintColor(std::optional<NSColor> color) {
    contentTintColor_ = std::move(color);
    setNeedsDisplay(true);
}

QSize NSImageView::sizeHint() const { return image_ ? image_->size().toSize() : QSize(); }

QRectF NSImageView::imageRect() const {
    if (imageScaling_ == NSImageScaling::axesIndependently) return QRectF(rect());
    // Centres the largest fit: a 16 by 16 image in a 100 by 40 view becomes 40 by 40 at x 30, y 0.
    // The image must be set, which drawRect checks first.
    QSizeF fitted = image_->size().scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void NSImageView::drawRect(const QRectF&) {
    if (!image_ || image_->size().isEmpty()) return;
    if (const CALayer* layer = CALayer::layerOf(*this); layer && layer->replacesViewDrawing()) return;
    drawImageTinted(NSGraphicsContext::currentContext()->painter(), *image_, imageRect(), contentTintColor_);
}

void drawImageTinted(QPainter& painter, const NSImage& image, const QRectF& target, const std::optional<NSColor>& tint) {
    if (!image.isTemplate() || !tint) {
        image.draw(painter, target);
        return;
    }
    // The shape alone, then the tint through it.
    const qreal scale = painter.device()->devicePixelRatioF();
    // Sized in device pixels to stay sharp: a 16 by 16 target at ratio 2 needs 32 by 32. The
    // buffer also keeps what is already painted in the view out of the compositing below.
    QImage shape((target.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter shapePainter(&shape);
        shapePainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        image.draw(shapePainter, QRectF(QPointF(0, 0), target.size() * scale));
        // SourceIn keeps the fill only as far as the shape covers each pixel, so a half-covered
        // pixel gets the tint at half its alpha.
        shapePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shapePainter.fillRect(shape.rect(), tint->qColor());
    }
    // Makes the buffer draw at the target's size rather than at its size in pixels.
    shape.setDevicePixelRatio(scale);
    painter.drawImage(target.topLeft(), shape);
}
