#pragma once

#include <QWidget>

enum class NSProgressIndicatorStyle { bar, spinning };

// A spinner or a bar. The spinner is drawn still while it animates (no timer
// of its own, so virtual time in tests is not held up); the bar fills to the
// value, or shows stripes while indeterminate.
class NSProgressIndicator : public QWidget {
public:
    explicit NSProgressIndicator(NSProgressIndicatorStyle style = NSProgressIndicatorStyle::spinning,
                                 QWidget* parent = nullptr);

    NSProgressIndicatorStyle style() const { return style_; }
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    // Off: nothing is drawn while stopped.
    void setDisplayedWhenStopped(bool displayed);

    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool indeterminate);
    double doubleValue() const { return value_; }
    // Kept within the minimum and the maximum.
    void setDoubleValue(double value);
    void setMinValue(double value);
    void setMaxValue(double value);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSpinner(class QPainter& painter);
    void paintBar(class QPainter& painter);

    NSProgressIndicatorStyle style_;
    bool animating_ = false;
    bool displayedWhenStopped_ = true;
    bool indeterminate_ = true;
    double value_ = 0;
    double minValue_ = 0;
    double maxValue_ = 100;
};
