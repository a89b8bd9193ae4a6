#pragma once

#include "Platform/AppKit/NSImage.h"

#include <QSizeF>

// The application's image and colour assets, drawn in code so that they are
// sharp at any size. Registered once at start-up, before any window loads.
class AssetCatalog {
public:
    static void registerAssets();
    // One named image; a template takes the tint of the view that shows it.
    static void registerImage(const char* name, QSizeF size, NSImage::DrawingHandler draw, bool isTemplate = false);
};

// Runs `draw` with the painter's coordinates scaled so that `rect` is the
// square (0, 0)-(1, 1); pens and shapes are then given in those units.
void drawInUnitSquare(QPainter& painter, const QRectF& rect, const std::function<void(QPainter&)>& draw);
