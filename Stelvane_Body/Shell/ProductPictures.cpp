#include "Stelvane_Body/Shell/ProductPictures.h"

#include "Stelvane_Body/Shell/AssetCatalog.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// How one family's camera looks, in units of the picture's side.
struct Look {
    const char* name;
    QRectF body;       // the camera body
    double corner;     // its corner radius
    QColor colour;     // its shell
    QColor accent;     // the record button and the stripe
    QPointF lens;      // the lens centre
    double lensRadius;
    bool screen;       // a display under the lens
    bool clip;         // a shoulder clip above the body
};

const Look kLooks[] = {
    {"QXRAL", {0.3, 0.1, 0.4, 0.5}, 0.08, QColor(48, 50, 56), QColor(255, 59, 48), {0.5, 0.27}, 0.1, false, true},
    {"QXRDU", {0.32, 0.06, 0.36, 0.58}, 0.04, QColor(88, 92, 100), QColor(255, 149, 0), {0.5, 0.2}, 0.08, true, false},
    {"QXREM", {0.28, 0.08, 0.44, 0.54}, 0.1, QColor(40, 58, 84), QColor(255, 59, 48), {0.5, 0.3}, 0.14, false, true},
    {"QXRIS", {0.24, 0.14, 0.52, 0.44}, 0.22, QColor(120, 124, 132), QColor(0, 122, 255), {0.5, 0.34}, 0.12, false, false},
    {"QXRKE", {0.16, 0.16, 0.68, 0.38}, 0.06, QColor(30, 30, 34), QColor(52, 199, 89), {0.34, 0.33}, 0.11, false, true},
    {"QXRMO", {0.34, 0.16, 0.32, 0.42}, 0.14, QColor(70, 74, 70), QColor(255, 204, 0), {0.5, 0.3}, 0.08, false, true},
    {"QXRHO", {0.3, 0.06, 0.4, 0.58}, 0.06, QColor(60, 40, 30), QColor(255, 120, 0), {0.5, 0.19}, 0.09, true, false},
};

void drawCamera(QPainter& p, const Look& look) {
    if (look.clip) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 150, 156));
        const QRectF& b = look.body;
        p.drawRoundedRect(QRectF(b.center().x() - 0.07, b.top() - 0.05, 0.14, 0.09), 0.02, 0.02);
    }
    p.setPen(QPen(look.colour.darker(140), 0.012));
    p.setBrush(look.colour);
    p.drawRoundedRect(look.body, look.corner, look.corner);
    // The stripe across the top and the record button on it.
    p.setPen(Qt::NoPen);
    p.setBrush(look.accent);
    p.drawRect(QRectF(look.body.left() + look.corner, look.body.top() + 0.015, look.body.width() - 2 * look.corner, 0.02));
    p.drawEllipse(QPointF(look.body.right() - look.corner - 0.03, look.body.top() + 0.06), 0.022, 0.022);
    // The lens: a ring, the glass and a highlight.
    p.setBrush(QColor(20, 20, 22));
    p.drawEllipse(look.lens, look.lensRadius, look.lensRadius);
    p.setBrush(QColor(50, 90, 150));
    p.drawEllipse(look.lens, look.lensRadius * 0.62, look.lensRadius * 0.62);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(look.lens + QPointF(-look.lensRadius * 0.25, -look.lensRadius * 0.25), look.lensRadius * 0.16,
                  look.lensRadius * 0.16);
    if (look.screen) {
        p.setBrush(QColor(140, 190, 210));
        const double top = look.lens.y() + look.lensRadius + 0.04;
        p.drawRoundedRect(QRectF(look.body.left() + 0.05, top, look.body.width() - 0.1, 0.12), 0.015, 0.015);
    }
}

// The family's name on the lower part of the body, white on the shell.
void drawName(QPainter& painter, const QRectF& rect, const Look& look) {
    const QRectF b(rect.left() + look.body.left() * rect.width(), rect.top() + look.body.top() * rect.height(),
                   look.body.width() * rect.width(), look.body.height() * rect.height());
    const QRectF label(b.left(), b.bottom() - b.height() * 0.22, b.width(), b.height() * 0.18);
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(label.height() * 0.8)));
    // Narrower where the body is narrow, so the name stays on it.
    const double wide = QFontMetricsF(font).horizontalAdvance(look.name);
    if (wide > label.width() * 0.85)
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * label.width() * 0.85 / wide)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, look.name);
}

NSImage::DrawingHandler picture(const Look& look) {
    return [look](QPainter& painter, const QRectF& rect) {
        drawInUnitSquare(painter, rect, [&](QPainter& unit) { drawCamera(unit, look); });
        drawName(painter, rect, look);
    };
}

// The large camera of the home page and the hint sheet, on a soft disc: a
// tall QXREM with its mode button where the hint sheet rings it, 35 points
// below the middle of 300.
void homePageCamera(QPainter& painter, const QRectF& rect) {
    Look tall = kLooks[2];
    tall.body = {0.3, 0.1, 0.4, 0.76};
    tall.lens = {0.5, 0.32};
    tall.lensRadius = 0.12;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(232, 236, 242));
    painter.drawEllipse(rect.adjusted(rect.width() * 0.04, rect.height() * 0.04, -rect.width() * 0.04, -rect.height() * 0.04));
    drawInUnitSquare(painter, rect, [&](QPainter& unit) {
        drawCamera(unit, tall);
        const QPointF button(0.5, 0.5 + 35.0 / 300);
        unit.setPen(QPen(QColor(20, 20, 22), 0.012));
        unit.setBrush(QColor(150, 156, 166));
        unit.drawEllipse(button, 0.05, 0.05);
    });
    drawName(painter, rect, tall);
}

// The home page's background tile: faint diagonal lines on light grey.
void backgroundTile(QPainter& p, const QRectF& r) {
    p.setClipRect(r);
    p.fillRect(r, QColor(236, 238, 242));
    p.setPen(QPen(QColor(220, 224, 232), r.width() * 0.04));
    for (double offset = -1; offset < 1; offset += 0.25)
        p.drawLine(QPointF(r.left() + (offset) * r.width(), r.bottom()),
                   QPointF(r.left() + (offset + 1) * r.width(), r.top()));
}

}  // namespace

void ProductPictures::registerImages() {
    for (const Look& look : kLooks)
        AssetCatalog::registerImage((std::string("img_Status_") + look.name).c_str(), QSizeF(200, 200), picture(look));
    AssetCatalog::registerImage("img_qxr_homepage_qxrem", QSizeF(300, 300), homePageCamera);
    AssetCatalog::registerImage("bg_macqxr_proposal2 ", QSizeF(64, 64), backgroundTile);
}
