/*
 * Draws images through a stored handler, either straight onto a painter or once into a bitmap that
 * is then kept. Names are looked up in a map that registration fills. The information badge is
 * built in instead: both name lookups return the same shared object for it.
 */
#include "Platform/AppKit/NSImage.h"

#include <QPainter>

#include <map>

namespace {

std::map<std::string, std::shared_ptr<const NSImage>>& imageAssets() {
    static std::map<std::string, std::shared_ptr<const NSImage>> assets;
    return assets;
}

// A circled lower-case i, stroked in black so that a tint can colour it.
void drawInfoCircle(QPainter& painter, const QRectF& rect) {
    // Every measure is a fraction of the shorter side, so the badge stays round in any rectangle.
    // At 16 by 16 the ring has radius 6.72 and a pen of 1.28, so its outer edge is 7.36 from the
    // centre, inside the 8 available.
    const double s = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, s * 0.08));
    painter.drawEllipse(centre, s * 0.42, s * 0.42);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(centre.x(), centre.y() - s * 0.2), s * 0.06, s * 0.06);
    painter.drawRoundedRect(QRectF(centre.x() - s * 0.045, centre.y() - s * 0.07, s * 0.09, s * 0.32), s * 0.04,
                            s * 0.04);
}

std::shared_ptr<const NSImage> infoCircle() {
    static const auto image = [] {
        auto made = std::make_shared<NSImage>(QSizeF(16, 16), drawInfoCircle);
        made->setTemplate(true);
        return made;
    }();
    return image;
}

}  // namespace

NSImage::NSImage(QSizeF size, DrawingHandler draw) : size_(size), draw_(std::move(draw)) {}

void NSImage::draw(QPainter& painter, const QRectF& rect) const {
    painter.save();
    draw_(painter, rect);
    painter.restore();
}

CGImageRef NSImage::CGImageForProposedRect(const QRectF*, NSGraphicsContext*, const void*) const {
    // Callers that arrive during the first drawing wait for it, and later ones get the same
    // bitmap. A 16 by 16 image gives 32 by 32 pixels.
    std::call_once(bitmapMade_, [this] {
        constexpr double scale = 2;
        QImage bitmap((size_ * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        QPainter painter(&bitmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        draw(painter, QRectF(QPointF(0, 0), size_ * scale));
        // The painter must let go of the bitmap before it is moved away below.
        painter.end();
        // Set only after drawing, which works in raw pixels; set earlier, it would make the
        // painter scale the coordinates a second time.
        bitmap.setDevicePixelRatio(scale);
        bitmap_ = std::make_shared<const QImage>(std::move(bitmap));
    });
    return bitmap_;
}

std::shared_ptr<const NSImage> NSImage::imageNamed(const std::string& name) {
    // Tested before the map, so an asset registered under this name is not the one returned.
    if (name == NSImageNameInfo) return infoCircle();
    auto it = imageAssets().find(name);
    return it == imageAssets().end() ? nullptr : it->second;
}

void NSImage::registerImageNamed(const std::string& name, std::shared_ptr<NSImage> image) {
    // The image must not be null, and it gets its name before the pointer is moved into the map.
    // Registering a name again replaces the asset, while holders of the old image keep theirs.
    image->name_ = name;
    imageAssets().insert_or_assign(name, std::move(image));
}

std::shared_ptr<const NSImage> NSImage::imageWithSystemSymbolName(const std::string& name, const std::string&) {
    return name == "info.circle" ? infoCircle() : nullptr;
}
