/*
 * Draws the navigation icons as vector shapes in a unit square, so one set of coordinates serves
 * whatever rectangle is painted. Registration pairs each drawing function with a chosen and an
 * unchosen name; the stored handler passes the matching colour and flag when the image is drawn.
 */
#include "Stelvane_Body/Shell/NavigationIcons.h"

#include "Stelvane_Body/Shell/AssetCatalog.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

const QColor kNotChosen(120, 120, 128);
const QColor kChosen(0, 122, 255);

// Widths are in unit-square terms: 0.075 of a 32-point image is 2.4 points.
QPen unitPen(const QColor& colour) { return QPen(colour, 0.075, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The chosen form is lightly filled with its colour.
QBrush fill(const QColor& colour, bool chosen) {
    if (!chosen) return Qt::NoBrush;
    QColor light = colour;
    // Alpha 50 of 255 is about a fifth opaque, so the outline stays distinct from the fill.
    light.setAlpha(50);
    return light;
}

// A camera's status: a gauge with its needle.
void status(QPainter& p, const QColor& colour, bool chosen) {
    p.setPen(unitPen(colour));
    p.setBrush(fill(colour, chosen));
    p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    for (int tick = 0; tick < 5; ++tick) {
        // The ticks stand at 162, 216, 270, 324 and 378 degrees. As y grows downwards, 270 is the
        // top, and the gap is left at the bottom.
        const double angle = std::numbers::pi * (0.9 + 0.3 * tick);
        const QPointF out(0.5 + 0.32 * std::cos(angle), 0.5 + 0.32 * std::sin(angle));
        const QPointF in(0.5 + 0.24 * std::cos(angle), 0.5 + 0.24 * std::sin(angle));
        p.drawLine(in, out);
    }
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.68, 0.32));
    // The hub is drawn last, in solid colour, to cover the needle's inner end.
    p.setBrush(colour);
    p.drawEllipse(QPointF(0.5, 0.5), 0.05, 0.05);
}

// The settings: a toothed gear.
void settingsIcon(QPainter& p, const QColor& colour, bool chosen) {
    QPainterPath gear;
    constexpr int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate tooth (0.42) and valley (0.32). Each has two points,
    // 9 degrees either side of its middle, leaving 4.5 degrees for the slope to the next.
    for (int i = 0; i < teeth * 2; ++i) {
        const double radius = i % 2 == 0 ? 0.42 : 0.32;
        for (double half : {-0.5, 0.5}) {
            const double angle = 2 * std::numbers::pi * (i + half * 0.8) / (teeth * 2);
            const QPointF point(0.5 + radius * std::cos(angle), 0.5 + radius * std::sin(angle));
            if (gear.elementCount() == 0) gear.moveTo(point);
            else gear.lineTo(point);
        }
    }
    gear.closeSubpath();
    p.setPen(unitPen(colour));
    p.setBrush(fill(colour, chosen));
    p.drawPath(gear);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0.5, 0.5), 0.12, 0.12);
}

// The tools: a spanner laid across the square.
void tools(QPainter& p, const QColor& colour, bool chosen) {
    p.setPen(unitPen(colour));
    p.setBrush(fill(colour, chosen));
    // Moving the origin to the centre first makes the turn happen about the centre. The handle's
    // end at (0, 0.38) lands near (0.77, 0.77), at the lower right.
    p.translate(0.5, 0.5);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-0.07, -0.12, 0.14, 0.5), 0.06, 0.06);
    QPainterPath head;
    head.moveTo(-0.1, -0.14);
    head.arcTo(QRectF(-0.2, -0.44, 0.4, 0.4), -115, 230 - 360);
    head.lineTo(0.1, -0.14);
    head.lineTo(0.06, -0.3);
    head.lineTo(-0.06, -0.3);
    head.closeSubpath();
    p.drawPath(head);
}

void registerPair(const char* notChosenName, const char* chosenName, void (*draw)(QPainter&, const QColor&, bool)) {
    for (bool chosen : {false, true}) {
        AssetCatalog::registerImage(chosen ? chosenName : notChosenName, QSizeF(32, 32),
                                    [draw, chosen](QPainter& painter, const QRectF& rect) {
                                        drawInUnitSquare(painter, rect, [&](QPainter& unit) {
                                            draw(unit, chosen ? kChosen : kNotChosen, chosen);
                                        });
                                    });
    }
}

}  // namespace

void NavigationIcons::registerImages() {
    registerPair("Status_DeSelect", "Status_Select", status);
    registerPair("Setting_DeSelect", "Setting_Select", settingsIcon);
    registerPair("Tool_DeSelect", "Tool_Select", tools);
}
