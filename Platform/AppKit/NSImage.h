#pragma once

#include <QSizeF>

#include <functional>
#include <memory>
#include <string>

class QPainter;
class QRectF;

// The name under which the application registers its icon.
inline constexpr const char* NSImageNameApplicationIcon = "NSApplicationIcon";

// An image drawn on demand at any size, so it stays sharp on every screen.
// Named images are the application's assets: imageNamed gives the same object
// each time, so two lookups of one name compare equal.
class NSImage {
public:
    using DrawingHandler = std::function<void(QPainter& painter, const QRectF& rect)>;

    NSImage(QSizeF size, DrawingHandler draw);

    QSizeF size() const { return size_; }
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
