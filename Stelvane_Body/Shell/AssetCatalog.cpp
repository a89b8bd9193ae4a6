/*
 * Draws the status badges and the application icon with QPainter and registers them by name,
 * together with the images of the other picture classes and two named colours. Each image is given
 * as a size and a drawing handler. The badges' marks are measured in fractions and go through
 * drawInUnitSquare, which maps the unit square onto the target rectangle.
 */
#include "Stelvane_Body/Shell/AssetCatalog.h"

#include "Platform/AppKit/NSColor.h"
#include "Stelvane_Body/Shell/BatteryImages.h"
#include "Stelvane_Body/Shell/ControlIcons.h"
#include "Stelvane_Body/Shell/NavigationIcons.h"
#include "Stelvane_Body/Shell/ProductPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A filled disc with a white mark drawn by `mark` in a unit square.
NSImage::DrawingHandler badge(QColor fill, void (*mark)(QPainterPath&)) {
    // The colour and the function pointer are copied into the handler, which outlives this call.
    return [fill, mark](QPainter& painter, const QRectF& rect) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // The one-point inset keeps the disc clear of the picture's edge.
        painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
        QPainterPath path;
        mark(path);
        drawInUnitSquare(painter, rect, [&](QPainter& unit) {
            // The pen is scaled with the path, so 0.09 on a 64-point badge makes a stroke of 5.76
            // points.
            unit.setPen(QPen(Qt::white, 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            unit.setBrush(Qt::NoBrush);
            unit.drawPath(path);
        });
    };
}

void checkMark(QPainterPath& path) {
    path.moveTo(0.29, 0.52);
    path.lineTo(0.44, 0.67);
    path.lineTo(0.72, 0.36);
}

void crossMark(QPainterPath& path) {
    path.moveTo(0.34, 0.34);
    path.lineTo(0.66, 0.66);
    // Starts a new subpath, so that the two strokes are not joined.
    path.moveTo(0.66, 0.34);
    path.lineTo(0.34, 0.66);
}

// A body-worn camera on a deep blue tile: the body, its lens and the record light.
void appIcon(QPainter& painter, const QRectF& rect) {
    // All measures are fractions of the width, so the icon expects a square: 0.27 + 0.46 + 0.27
    // centres the body across and 0.2 + 0.6 + 0.2 centres it downwards.
    const double s = rect.width();
    QLinearGradient tile(rect.topLeft(), rect.bottomLeft());
    tile.setColorAt(0, QColor(52, 78, 122));
    tile.setColorAt(1, QColor(24, 36, 62));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(rect.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), s * 0.2, s * 0.2);
    const QRectF body(rect.left() + s * 0.27, rect.top() + s * 0.2, s * 0.46, s * 0.6);
    painter.setBrush(QColor(236, 240, 246));
    painter.drawRoundedRect(body, s * 0.08, s * 0.08);
    const QPointF lens(body.center().x(), body.top() + body.height() * 0.42);
    painter.setBrush(QColor(24, 36, 62));
    painter.drawEllipse(lens, s * 0.13, s * 0.13);
    painter.setBrush(QColor(70, 130, 200));
    painter.drawEllipse(lens, s * 0.07, s * 0.07);
    painter.setBrush(QColor(255, 59, 48));
    painter.drawEllipse(QPointF(body.center().x(), body.bottom() - s * 0.1), s * 0.035, s * 0.035);
}

}  // namespace

void AssetCatalog::registerImage(const char* name, QSizeF size, NSImage::DrawingHandler draw, bool isTemplate) {
    auto image = std::make_shared<NSImage>(size, std::move(draw));
    image->setTemplate(isTemplate);
    NSImage::registerImageNamed(name, std::move(image));
}

void AssetCatalog::registerAssets() {
    registerImage("successIcon", QSizeF(64, 64), badge(QColor(52, 199, 89), checkMark));
    registerImage("failIcon", QSizeF(64, 64), badge(QColor(255, 59, 48), crossMark));
    registerImage(NSImageNameApplicationIcon, QSizeF(128, 128), appIcon);
    NavigationIcons::registerImages();
    ControlIcons::registerImages();
    BatteryImages::registerImages();
    ProductPictures::registerImages();
    NSColor::registerColorNamed("AboutViewControllerBgColor", NSColor::colorWithRed(0.96, 0.96, 0.96, 1));
    NSColor::registerColorNamed("VelmoraRed", NSColor::colorWithRed(200 / 255.0, 16 / 255.0, 46 / 255.0, 1));
}

void drawInUnitSquare(QPainter& painter, const QRectF& rect, const std::function<void(QPainter&)>& draw) {
    painter.save();
    // Moving comes before scaling, or the offset would be scaled too: with a 64 by 64 rectangle at
    // (10, 20), the unit point (0.5, 0.5) lands on (42, 52).
    painter.translate(rect.topLeft());
    painter.scale(rect.width(), rect.height());
    draw(painter);
    painter.restore();
}
