#pragma once

#include <QScrollArea>

// Scrolls its document view up and down; the document is as wide as the
// visible area, so wrapped text sets its height. No scroller until asked for.
class NSScrollView : public QScrollArea {
public:
    explicit NSScrollView(QWidget* parent = nullptr);

    QWidget* documentView() const { return widget(); }
    // The scroll view takes the view over.
    void setDocumentView(QWidget* view) { setWidget(view); }

    bool hasVerticalScroller() const { return hasVerticalScroller_; }
    void setHasVerticalScroller(bool has);
    // The scroller shows only while the document is taller than the visible area.
    bool autohidesScrollers() const { return autohidesScrollers_; }
    void setAutohidesScrollers(bool autohides);
    // Off: what is behind the scroll view shows through where the document does not cover it.
    void setDrawsBackground(bool draws);

private:
    void updateScroller();

    bool hasVerticalScroller_ = false;
    bool autohidesScrollers_ = false;
};
