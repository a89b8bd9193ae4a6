/*
 * Stacks views in a row or a column by driving a QBoxLayout. arranged_ lists the views in layout
 * order, while the layout holds one item more, a stretch at the end, when gravityAreas has been
 * set. Adding views and changing the distribution both depend on that stretch staying last.
 */
#include "Platform/AppKit/NSStackView.h"

#include <QBoxLayout>

#include <cmath>

NSStackView::NSStackView(NSUserInterfaceLayoutOrientation orientation, QWidget* parent)
    : QWidget(parent),
      orientation_(orientation),
      layout_(new QBoxLayout(orientation == NSUserInterfaceLayoutOrientation::horizontal ? QBoxLayout::LeftToRight
                                                                                         : QBoxLayout::TopToBottom,
                             this)),
      alignment_(orientation == NSUserInterfaceLayoutOrientation::horizontal ? NSLayoutAttribute::centerY
                                                                             : NSLayoutAttribute::centerX) {
    // Clears the margins Qt takes from the style, so that only setEdgeInsets adds any.
    layout_->setContentsMargins(0, 0, 0, 0);
    setSpacing(8);
}

Qt::Alignment NSStackView::qtAlignment() const {
    switch (alignment_) {
        case NSLayoutAttribute::top: return Qt::AlignTop;
        case NSLayoutAttribute::centerY: return Qt::AlignVCenter;
        case NSLayoutAttribute::bottom: return Qt::AlignBottom;
        case NSLayoutAttribute::leading: return Qt::AlignLeft;
        case NSLayoutAttribute::centerX: return Qt::AlignHCenter;
        case NSLayoutAttribute::trailing: return Qt::AlignRight;
    }
    return {};
}

void NSStackView::addArrangedSubview(QWidget* view) {
    const int position = static_cast<int>(arranged_.size());
    // Counts views rather than layout items: with two views and a stretch the new view goes in at
    // 2, ahead of the stretch.
    layout_->insertWidget(position, view, 0, qtAlignment());
    arranged_.push_back(view);
}

// Qt's spacing is a whole number, so 7.5 becomes 8.
void NSStackView::setSpacing(double spacing) { layout_->setSpacing(static_cast<int>(std::lround(spacing))); }

void NSStackView::setAlignment(NSLayoutAttribute alignment) {
    alignment_ = alignment;
    // Qt keeps an alignment for each item, so views already added need the new one; later views
    // get it when they are added.
    for (QWidget* view : arranged_) layout_->setAlignment(view, qtAlignment());
}

void NSStackView::setDistribution(NSStackViewDistribution distribution) {
    // The branches below are not repeatable: a second gravityAreas would add another stretch, and
    // a second call with another value would take out the last view's item.
    if (distribution == distribution_) return;
    distribution_ = distribution;
    if (distribution == NSStackViewDistribution::gravityAreas) {
        layout_->addStretch();
    } else {
        // The last item is the stretch, because views are inserted before it. takeAt hands over
        // ownership, so the item is deleted here.
        delete layout_->takeAt(layout_->count() - 1);
    }
}

void NSStackView::setEdgeInsets(const NSEdgeInsets& insets) {
    // Qt takes the margins as left, top, right, bottom, each rounded to a whole pixel.
    layout_->setContentsMargins(static_cast<int>(std::lround(insets.left)), static_cast<int>(std::lround(insets.top)),
                                static_cast<int>(std::lround(insets.right)),
                                static_cast<int>(std::lround(insets.bottom)));
}
