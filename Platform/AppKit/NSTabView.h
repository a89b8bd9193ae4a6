#pragma once

#include "Platform/AppKit/NSTabViewItem.h"

#include <QWidget>

#include <memory>
#include <vector>

class NSTabViewDelegate;
class QStackedWidget;
class QTabBar;

// Tabs above the view of the selected one. Every selection, the user's and
// the code's, asks the delegate first.
class NSTabView : public QWidget {
public:
    explicit NSTabView(QWidget* parent = nullptr);
    ~NSTabView() override;

    // Not owned: it must outlive the tab view or be reset.
    void setDelegate(NSTabViewDelegate* delegate) { delegate_ = delegate; }

    // The tab view takes the view over.
    NSTabViewItem& addTabViewItem(const std::string& label, QWidget* view);
    const std::vector<std::unique_ptr<NSTabViewItem>>& tabViewItems() const { return items_; }
    void setLabel(long index, const std::string& label);

    // Does nothing when the delegate refuses or the index is out of range.
    void selectTabViewItemAtIndex(long index);
    // -1 before the first tab is added.
    long indexOfSelectedTabViewItem() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NSTabViewDelegate* delegate_ = nullptr;
    QTabBar* bar_;
    QStackedWidget* pages_;
    std::vector<std::unique_ptr<NSTabViewItem>> items_;
};
