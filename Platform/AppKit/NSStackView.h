#pragma once

#include "Platform/AppKit/NSEdgeInsets.h"

#include <QWidget>

#include <vector>

class QBoxLayout;

enum class NSUserInterfaceLayoutOrientation { horizontal, vertical };
// Across the stack's axis: top/centreY/bottom for a row, leading/centreX/trailing for a column.
enum class NSLayoutAttribute { top, centerY, bottom, leading, centerX, trailing };
// fill: the views share the stack's length; gravityAreas: they keep their
// own sizes, packed at the start.
enum class NSStackViewDistribution { fill, gravityAreas };

// Views in a row or a column. A hidden view takes no room and no spacing.
class NSStackView : public QWidget {
public:
    explicit NSStackView(NSUserInterfaceLayoutOrientation orientation = NSUserInterfaceLayoutOrientation::horizontal,
                         QWidget* parent = nullptr);

    // The stack takes the view over.
    void addArrangedSubview(QWidget* view);
    const std::vector<QWidget*>& arrangedSubviews() const { return arranged_; }

    NSUserInterfaceLayoutOrientation orientation() const { return orientation_; }
    void setSpacing(double spacing);
    void setAlignment(NSLayoutAttribute alignment);
    void setDistribution(NSStackViewDistribution distribution);
    void setEdgeInsets(const NSEdgeInsets& insets);

private:
    Qt::Alignment qtAlignment() const;

    NSUserInterfaceLayoutOrientation orientation_;
    QBoxLayout* layout_;
    std::vector<QWidget*> arranged_;
    NSLayoutAttribute alignment_;
    NSStackViewDistribution distribution_ = NSStackViewDistribution::fill;
};
