/*
 * Draws the icons of buttons and dialogs in a unit square and registers each with its size in
 * points. registerIcon wraps a drawing function in drawInUnitSquare, so the figures here are
 * fractions of the icon's side, pen widths included. That call also restores the painter, which
 * lets a drawing move or rotate it without undoing the change.
 */
#include "Stelvane_Body/Shell/ControlIcons.h"

#include "Stelvane_Body/Shell/AssetCatalog.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(60, 60, 67);

// The width is a fraction of the side: 0.07 on a 30-point icon gives a line of 2.1 points.
void inkPen(QPainter& p, double width = 0.07) {
    p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void pencil(QPainter& p) {
    inkPen(p);
    // With the origin at the centre, the upright pencil turns about that point; the tip at (0,
    // 0.4) ends near (0.22, 0.78), at the lower left.
    p.translate(0.5, 0.5);
    p.rotate(45);
    p.drawRect(QRectF(-0.1, -0.38, 0.2, 0.58));
    p.drawLine(QPointF(-0.1, -0.26), QPointF(0.1, -0.26));
    QPainterPath tip;
    tip.moveTo(-0.1, 0.2);
    tip.lineTo(0, 0.4);
    tip.lineTo(0.1, 0.2);
    p.drawPath(tip);
}

// A speaker sending out sound.
void buzzer(QPainter& p) {
    inkPen(p);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({{0.12, 0.38}, {0.28, 0.38}, {0.5, 0.18}, {0.5, 0.82}, {0.28, 0.62}, {0.12, 0.62}}));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so both
    // waves run from 50 degrees below to 50 above the horizontal.
    p.drawArc(QRectF(0.42, 0.32, 0.24, 0.36), -50 * 16, 100 * 16);
    p.drawArc(QRectF(0.4, 0.2, 0.44, 0.6), -50 * 16, 100 * 16);
}

void folder(QPainter& p) {
    inkPen(p);
    p.drawPolygon(QPolygonF({{0.1, 0.25}, {0.38, 0.25}, {0.46, 0.33}, {0.9, 0.33}, {0.9, 0.8}, {0.1, 0.8}}));
    p.drawLine(QPointF(0.1, 0.44), QPointF(0.9, 0.44));
}

// A webcam on its stand.
void webcam(QPainter& p) {
    inkPen(p);
    p.drawEllipse(QPointF(0.5, 0.42), 0.3, 0.3);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(0.5, 0.42), 0.11, 0.11);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(0.5, 0.72), QPointF(0.5, 0.84));
    p.drawLine(QPointF(0.3, 0.88), QPointF(0.7, 0.88));
}

void padlock(QPainter& p, bool open) {
    inkPen(p);
    if (open) p.drawArc(QRectF(0.5, 0.1, 0.32, 0.46), 0, 180 * 16);
    else p.drawArc(QRectF(0.32, 0.12, 0.36, 0.46), 0, 180 * 16);
    // The right leg hangs from the arc's right end: 0.5 + 0.32 when open, 0.32 + 0.36 when closed.
    const double legX = open ? 0.82 : 0.68;
    p.drawLine(QPointF(legX, 0.35), QPointF(legX, 0.45));
    if (!open) p.drawLine(QPointF(0.32, 0.35), QPointF(0.32, 0.45));
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(0.2, 0.45, 0.6, 0.42), 0.06, 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0.5, 0.62), 0.06, 0.06);
    p.drawRect(QRectF(0.475, 0.62, 0.05, 0.14));
}

// The padlock at the head of the password dialogs, in the system blue.
void passwordPadlock(QPainter& p) {
    const QColor blue(0, 122, 255);
    p.setPen(QPen(blue, 0.09, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(0.3, 0.08, 0.4, 0.5), 0, 180 * 16);
    p.drawLine(QPointF(0.3, 0.33), QPointF(0.3, 0.45));
    p.drawLine(QPointF(0.7, 0.33), QPointF(0.7, 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    // The body is drawn after the legs and overlaps them by 0.03, which hides their round ends.
    p.drawRoundedRect(QRectF(0.16, 0.42, 0.68, 0.5), 0.08, 0.08);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0.5, 0.62), 0.07, 0.07);
    p.drawRect(QRectF(0.47, 0.62, 0.06, 0.17));
}

void eye(QPainter& p, bool crossedOut) {
    inkPen(p);
    QPainterPath lids;
    lids.moveTo(0.08, 0.5);
    // A quadratic curve reaches only halfway to its control point, so the lids peak at 0.31 and
    // 0.69, not at 0.12 and 0.88.
    lids.quadTo(0.5, 0.12, 0.92, 0.5);
    lids.quadTo(0.5, 0.88, 0.08, 0.5);
    p.drawPath(lids);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(0.5, 0.5), 0.12, 0.12);
    if (crossedOut) p.drawLine(QPointF(0.15, 0.85), QPointF(0.85, 0.15));
}

void microphone(QPainter& p) {
    inkPen(p, 0.06);
    p.setBrush(kInk);
    // A radius of half the width rounds the ends into semicircles.
    p.drawRoundedRect(QRectF(0.38, 0.1, 0.24, 0.48), 0.12, 0.12);
    p.setBrush(Qt::NoBrush);
    // From 180 degrees on through another 180 this is the lower half, whose lowest point, 0.72, is
    // where the stem starts.
    p.drawArc(QRectF(0.26, 0.22, 0.48, 0.5), 180 * 16, 180 * 16);
    p.drawLine(QPointF(0.5, 0.72), QPointF(0.5, 0.86));
    p.drawLine(QPointF(0.36, 0.88), QPointF(0.64, 0.88));
}

// A yellow triangle with an exclamation mark.
void warning(QPainter& p) {
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.08);
    triangle.lineTo(0.94, 0.88);
    triangle.lineTo(0.06, 0.88);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(230, 170, 0), 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(0.455, 0.33, 0.09, 0.33), 0.04, 0.04);
    p.drawEllipse(QPointF(0.5, 0.76), 0.05, 0.05);
}

void registerIcon(const char* name, double side, std::function<void(QPainter&)> draw, bool isTemplate) {
    AssetCatalog::registerImage(name, QSizeF(side, side),
                                [draw = std::move(draw)](QPainter& painter, const QRectF& rect) {
                                    // The handler owns the drawing function, since the parameter
                                    // is gone once this call returns.
                                    drawInUnitSquare(painter, rect, draw);
                                },
                                isTemplate);
}

}  // namespace

void ControlIcons::registerImages() {
    registerIcon("pencilIcon", 30, pencil, true);
    registerIcon("buzzerIcon", 30, buzzer, true);
    registerIcon("folderIcon", 30, folder, true);
    registerIcon("webcamIcon", 30, webcam, true);
    registerIcon("lockIconStatus", 30, [](QPainter& p) { padlock(p, false); }, true);
    registerIcon("unlockIconStatus", 30, [](QPainter& p) { padlock(p, true); }, true);
    registerIcon("password_on", 20, [](QPainter& p) { eye(p, false); }, true);
    registerIcon("password_off", 20, [](QPainter& p) { eye(p, true); }, true);
    registerIcon("mic", 60, microphone, true);
    // These two keep their own colours, so they are not templates.
    registerIcon("lockIconPasswordEnter", 64, passwordPadlock, false);
    registerIcon("warningIcon", 64, warning, false);
}
