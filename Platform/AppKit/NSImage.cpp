#include "Platform/AppKit/NSImage.h"

#include <QPainter>

#include <map>

namespace {

std::map<std::string, std::shared_ptr<const NSImage>>& imageAssets() {
    static std::map<std::string, std::shared_ptr<const NSImage>> assets;
    return assets;
}

}  // namespace

NSImage::NSImage(QSizeF size, DrawingHandler draw) : size_(size), draw_(std::move(draw)) {}

NSImage::NSImage(QImage image)
    : size_(image.size()),
      draw_([image = std::move(image)](QPainter& painter, const QRectF& rect) {
          painter.drawImage(rect, image);
      }) {}

QPixmap NSImage::pixmap(QSizeF size, qreal devicePixelRatio) const {
    if (size.isEmpty()) size = size_;
    QPixmap pixmap((size * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    draw_(painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

std::shared_ptr<const NSImage> NSImage::imageNamed(const std::string& name) {
    auto it = imageAssets().find(name);
    return it == imageAssets().end() ? nullptr : it->second;
}

void NSImage::registerImageNamed(const std::string& name, std::shared_ptr<NSImage> image) {
    image->name_ = name;
    imageAssets().insert_or_assign(name, std::move(image));
}
