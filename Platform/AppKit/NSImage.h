#pragma once

#include <QImage>
#include <QPixmap>
#include <QSizeF>

#include <functional>
#include <memory>
#include <string>

class QPainter;
class QRectF;

// An image drawn on demand at any size, so it stays sharp on every screen.
// Named images are the application's assets: imageNamed gives the same object
// each time, so two lookups of one name compare equal.
class NSImage {
public:
    using DrawingHandler = std::function<void(QPainter& painter, const QRectF& rect)>;

    NSImage(QSizeF size, DrawingHandler draw);
    explicit NSImage(QImage image);  // one pixel a point

    QSizeF size() const { return size_; }
    // Rendered to fill `size` (the image's own size when empty).
    QPixmap pixmap(QSizeF size = {}, qreal devicePixelRatio = 1) const;
    void draw(QPainter& painter, const QRectF& rect) const { draw_(painter, rect); }
    const std::string& name() const { return name_; }

    // nullptr when no asset has that name.
    static std::shared_ptr<const NSImage> imageNamed(const std::string& name);
    static void registerImageNamed(const std::string& name, std::shared_ptr<NSImage> image);

private:
    QSizeF size_;
    DrawingHandler draw_;
    std::string name_;
};
