#pragma once

#include <QObject>
#include <QRectF>

class NSResponder;
class QWidget;

using NSTrackingAreaOptions = unsigned;
inline constexpr NSTrackingAreaOptions NSTrackingMouseEnteredAndExited = 0x01;
inline constexpr NSTrackingAreaOptions NSTrackingActiveInKeyWindow = 0x20;
inline constexpr NSTrackingAreaOptions NSTrackingActiveInActiveApp = 0x40;
inline constexpr NSTrackingAreaOptions NSTrackingActiveAlways = 0x80;
inline constexpr NSTrackingAreaOptions NSTrackingInVisibleRect = 0x200;

// A region of a view whose pointer entries and exits go to its owner. The view
// owns the area; the owner is not kept alive by it and must outlive the view
// or remove the area.
class NSTrackingArea : public QObject {
    Q_OBJECT

public:
    static NSTrackingArea* addTrackingArea(QWidget& view, const QRectF& rect, NSTrackingAreaOptions options,
                                           NSResponder* owner);
    static void removeTrackingArea(NSTrackingArea* area) { delete area; }
    static QList<NSTrackingArea*> trackingAreas(const QWidget& view);

    // The view's bounds at the moment for an area of NSTrackingInVisibleRect.
    QRectF rect() const;
    NSTrackingAreaOptions options() const { return options_; }
    NSResponder* owner() const { return owner_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NSTrackingArea(QWidget& view, const QRectF& rect, NSTrackingAreaOptions options, NSResponder* owner);
    bool isActive() const;

    QWidget& view_;
    QRectF rect_;
    NSTrackingAreaOptions options_;
    NSResponder* owner_;
    bool inside_ = false;
};
