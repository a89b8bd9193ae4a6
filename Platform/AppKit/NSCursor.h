#pragma once

#include <Qt>

class QWidget;

class NSCursor {
public:
    static NSCursor pointingHandCursor() { return NSCursor(Qt::PointingHandCursor); }
    static NSCursor arrowCursor() { return NSCursor(Qt::ArrowCursor); }

    Qt::CursorShape shape() const { return shape_; }
    bool operator==(const NSCursor&) const = default;

    // Cursor rectangles as the system uses them: each covers the whole view.
    static void addCursorRect(QWidget& view, const NSCursor& cursor);
    // Does nothing when the view shows another cursor.
    static void removeCursorRect(QWidget& view, const NSCursor& cursor);

private:
    explicit NSCursor(Qt::CursorShape shape) : shape_(shape) {}
    Qt::CursorShape shape_;
};
