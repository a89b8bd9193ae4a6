#pragma once

#include <QImage>
#include <QWidget>

// A view that draws in a display pass, as AppKit views do: when the view needs
// display, drawRect runs before Qt paints the window, into the view's own
// picture, and painting shows that picture. What drawRect changes in other
// views (texts, visibility) so happens outside any paint.
class NSView : public QWidget {
    Q_OBJECT

public:
    explicit NSView(QWidget* parent = nullptr);

    bool needsDisplay() const { return needsDisplay_; }
    // Asks for a display pass before the next paint.
    void setNeedsDisplay(bool needed);
    // The display pass of this view and of the views inside it that need it
    // and are not hidden, outer views first. Tests call it to draw without
    // waiting for a paint.
    void displayIfNeeded();
    // The same over every NSView in the window or view `root`.
    static void displayIfNeeded(QWidget& root);

protected:
    // Draws the view into the current graphics context; the rectangle is the
    // whole bounds. Nothing by default.
    virtual void drawRect(const QRectF& dirtyRect);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void display();

    QImage drawn_;
    bool needsDisplay_ = true;
};
