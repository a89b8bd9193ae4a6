#pragma once

#include "Platform/AppKit/NSColor.h"

#include <QWidget>

#include <functional>

// A view whose drawing comes from a callback, run after the base has drawn,
// with the rectangle being drawn. Its painter is the current graphics context.
class GraphView : public QWidget {
public:
    using DrawHandler = std::function<void(const QRectF& dirtyRect)>;

    explicit GraphView(QWidget* parent = nullptr) : QWidget(parent) {}

    void setDrawHandler(DrawHandler handler);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawHandler drawHandler_ = [](const QRectF&) {};
};

// Strokes the largest oval that fits in `rect` with the whole line inside it,
// in the current graphics context.
void strokeCircle(const NSColor& color, const QRectF& rect, double lineWidth);
