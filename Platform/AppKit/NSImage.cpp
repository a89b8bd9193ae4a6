#include "Platform/AppKit/NSImage.h"

#include <map>

namespace {

std::map<std::string, std::shared_ptr<const NSImage>>& imageAssets() {
    static std::map<std::string, std::shared_ptr<const NSImage>> assets;
    return assets;
}

}  // namespace

NSImage::NSImage(QSizeF size, DrawingHandler draw) : size_(size), draw_(std::move(draw)) {}

std::shared_ptr<const NSImage> NSImage::imageNamed(const std::string& name) {
    auto it = imageAssets().find(name);
    return it == imageAssets().end() ? nullptr : it->second;
}

void NSImage::registerImageNamed(const std::string& name, std::shared_ptr<NSImage> image) {
    image->name_ = name;
    imageAssets().insert_or_assign(name, std::move(image));
}
