#include "Stelvane_Body/Shell/RightSplitViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Bundle.h"
#include "Stelvane_Body/Shell/RightViewContainer.h"

#include <QVBoxLayout>

namespace {

const NSColor kPageAreaGrey = NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1);

// The pages belong to their controllers, which outlive the window: the area
// lets go of its page before it goes.
class PageArea : public QWidget {
public:
    PageArea() { (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0); }
    ~PageArea() override {
        for (QWidget* page : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) page->setParent(nullptr);
    }
};

}  // namespace

void RightSplitViewController::loadView() { setView(new PageArea); }

void RightSplitViewController::viewDidLoad() {
    showPage(RightViewContainer::statusPage().view());
    leftSplitViewDelegate() = std::dynamic_pointer_cast<LeftSplitViewDelegate>(shared_from_this());
    CALayer::layerFor(*view()).setBackgroundColor(kPageAreaGrey);
}

void RightSplitViewController::viewDidAppear() {
    const auto name = Bundle::main()->name();
    if (window() && name) window()->setTitle(*name);
}

void RightSplitViewController::showPage(QWidget* page) {
    QWidget* area = view();
    for (QWidget* shown : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (shown == page) continue;
        shown->hide();
        shown->setParent(nullptr);
    }
    if (!page || page->parentWidget() == area) return;
    area->layout()->addWidget(page);
    page->show();  // a page hidden earlier stays so unless told: seen with the area, now or once it shows
}

QWidget* RightSplitViewController::shownPage() {
    if (!isViewLoaded()) return nullptr;
    const auto pages = view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return pages.empty() ? nullptr : pages.front();
}
