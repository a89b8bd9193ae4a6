/*
 * Shows one page at a time under a centred row of tabs. The items, the bar's tabs and the stacked
 * pages are added together and share one index, so they must stay in the same order. Left clicks
 * on the bar are caught and sent through the selection method that code uses too, where the
 * delegate can refuse before either widget changes.
 */
#include "Platform/AppKit/NSTabView.h"

#include "Platform/AppKit/NSTabViewDelegate.h"

#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

NSTabView::NSTabView(QWidget* parent) : QWidget(parent), bar_(new QTabBar), pages_(new QStackedWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_, 0, Qt::AlignHCenter);
    layout->addWidget(pages_, 1);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->setDrawBase(false);
    // The tab bar would change tabs before asking anyone: clicks go through selectTabViewItemAtIndex.
    bar_->installEventFilter(this);
}

NSTabView::~NSTabView() = default;

NSTabViewItem& NSTabView::addTabViewItem(const std::string& label, QWidget* view) {
    items_.push_back(std::make_unique<NSTabViewItem>(label, view));
    // Qt makes the first page and the first tab current as they are added, so index 0 becomes
    // selected without a question to the delegate.
    pages_->addWidget(view);
    bar_->addTab(QString::fromStdString(label));
    return *items_.back();
}

void NSTabView::setLabel(long index, const std::string& label) {
    if (index < 0 || index >= static_cast<long>(items_.size())) return;
    items_[index]->label_ = label;
    bar_->setTabText(static_cast<int>(index), QString::fromStdString(label));
}

void NSTabView::selectTabViewItemAtIndex(long index) {
    // Choosing the current tab again ends here, before the delegate is asked.
    if (index < 0 || index >= static_cast<long>(items_.size()) || index == indexOfSelectedTabViewItem()) return;
    if (delegate_ && !delegate_->tabViewShouldSelectTabViewItem(*this, items_[index].get())) return;
    bar_->setCurrentIndex(static_cast<int>(index));
    pages_->setCurrentIndex(static_cast<int>(index));
}

long NSTabView::indexOfSelectedTabViewItem() const { return items_.empty() ? -1 : pages_->currentIndex(); }

bool NSTabView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != bar_) return false;
    // Swallowed because the bar would otherwise change tabs on a wheel turn.
    if (event->type() == QEvent::Wheel) return true;
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* click = static_cast<QMouseEvent*>(event);
    // A click beside the tabs gives -1, which the selection method ignores.
    if (click->button() == Qt::LeftButton) selectTabViewItemAtIndex(bar_->tabAt(click->position().toPoint()));
    return true;
}
