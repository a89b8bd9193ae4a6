#include "Stelvane_Body/Shell/AssetCatalog.h"

#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

void registerImage(const char* name, double side, NSImage::DrawingHandler draw) {
    NSImage::registerImageNamed(name, std::make_shared<NSImage>(QSizeF(side, side), std::move(draw)));
}

// A filled disc with a white mark drawn by `mark` in a unit square.
NSImage::DrawingHandler badge(QColor fill, void (*mark)(QPainterPath&)) {
    return [fill, mark](QPainter& painter, const QRectF& rect) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
        QPainterPath path;
        mark(path);
        painter.save();
        painter.translate(rect.topLeft());
        painter.scale(rect.width(), rect.height());
        QPen pen(Qt::white, 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.restore();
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
    path.moveTo(0.66, 0.34);
    path.lineTo(0.34, 0.66);
}

// A body-worn camera on a deep blue tile: the body, its lens and the record light.
void appIcon(QPainter& painter, const QRectF& rect) {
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

void AssetCatalog::registerAssets() {
    registerImage("successIcon", 64, badge(QColor(52, 199, 89), checkMark));
    registerImage("failIcon", 64, badge(QColor(255, 59, 48), crossMark));
    registerImage(NSImageNameApplicationIcon, 128, appIcon);
    NSColor::registerColorNamed("AboutViewControllerBgColor", NSColor::colorWithRed(0.96, 0.96, 0.96, 1));
}
