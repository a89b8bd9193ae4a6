#pragma once

#include "Platform/AppKit/CGImage.h"

#include <QSizeF>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class NSGraphicsContext;
class QPainter;
class QRectF;

// The name under which the application registers its icon.
inline constexpr const char* NSImageNameApplicationIcon = "NSApplicationIcon";
// The platform's information badge, for systems without symbol images.
inline constexpr const char* NSImageNameInfo = "NSInfo";

// An image drawn on demand at any size, so it stays sharp on every screen.
// Named images are the application's assets: imageNamed gives the same object
// each time, so two lookups of one name compare equal.
class NSImage {
public:
    using DrawingHandler = std::function<void(QPainter& painter, const QRectF& rect)>;

    NSImage(QSizeF size, DrawingHandler draw);

    QSizeF size() const { return size_; }
    // Leaves the painter's state as it found it.
    void draw(QPainter& painter, const QRectF& rect) const;
    const std::string& name() const { return name_; }

    // A template image is a shape: views that have a tint colour draw it in that colour.
    bool isTemplate() const { return template_; }
    void setTemplate(bool isTemplate) { template_ = isTemplate; }

    // The bitmap form at the image's own size (twice the pixels, for sharp
    // screens). The same bitmap on every call; the arguments are ignored.
    CGImageRef CGImageForProposedRect(const QRectF* proposedRect, NSGraphicsContext* context,
                                      const void* hints) const;

    // nullptr when no asset has that name.
    static std::shared_ptr<const NSImage> imageNamed(const std::string& name);
    static void registerImageNamed(const std::string& name, std::shared_ptr<NSImage> image);
    // The platform's symbol images ("info.circle"); nullptr for an unknown name.
    static std::shared_ptr<const NSImage> imageWithSystemSymbolName(const std::string& name,
                                                                    const std::string& accessibilityDescription);

private:
    QSizeF size_;
    DrawingHandler draw_;
    std::string name_;
    bool template_ = false;
    mutable std::once_flag bitmapMade_;
    mutable CGImageRef bitmap_;
};
