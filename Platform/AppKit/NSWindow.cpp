#include "Platform/AppKit/NSWindow.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindowDelegate.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

// The Qt window. A close request that does not come from NSWindow::close (the
// title bar's close button) closes the window the platform's way.
class NSWindow::Widget : public QWidget {
public:
    explicit Widget(NSWindow& owner) : owner_(owner) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    NSWindow& owner() const { return owner_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        owner_.closedFromTitleBar();
    }

private:
    NSWindow& owner_;
};

NSWindow::NSWindow() : widget_(new Widget(*this)) {}

NSWindow::~NSWindow() {
    // The content controller keeps its view.
    if (contentViewController_ && contentView_) contentView_->setParent(nullptr);
    delete widget_;
}

std::shared_ptr<NSWindow> NSWindow::windowWithContentViewController(std::shared_ptr<NSViewController> controller) {
    auto window = std::make_shared<NSWindow>();
    window->setContentViewController(std::move(controller));
    return window;
}

NSWindow* NSWindow::windowOf(const QWidget* view) {
    auto* window = view ? dynamic_cast<Widget*>(view->window()) : nullptr;
    return window ? &window->owner() : nullptr;
}

QWidget* NSWindow::widget() const { return widget_; }

std::string NSWindow::title() const { return widget_->windowTitle().toStdString(); }

void NSWindow::setTitle(const std::string& title) { widget_->setWindowTitle(QString::fromStdString(title)); }

void NSWindow::setContentViewController(std::shared_ptr<NSViewController> controller) {
    QWidget* view = controller ? controller->view() : nullptr;
    setContentView(nullptr);
    contentViewController_ = std::move(controller);
    if (view) {
        contentView_ = view;
        widget_->layout()->addWidget(view);
        view->show();
    }
}

void NSWindow::setContentView(QWidget* view) {
    if (contentView_) {
        if (contentViewController_) contentView_->setParent(nullptr);
        else delete contentView_;
    }
    contentViewController_.reset();
    contentView_ = view;
    if (view) {
        widget_->layout()->addWidget(view);
        view->show();
    }
}

void NSWindow::setContentSize(QSize size) {
    widget_->resize(size);
    sized_ = true;
}

void NSWindow::setResizable(bool resizable) {
    resizable_ = resizable;
    widget_->layout()->setSizeConstraint(resizable ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
}

void NSWindow::setBackgroundColor(const NSColor& color) { CALayer::layerFor(*widget_).setBackgroundColor(color); }

bool NSWindow::isVisible() const { return widget_->isVisible(); }

void NSWindow::makeKeyAndOrderFront() {
    if (!sized_) {
        widget_->adjustSize();
        sized_ = true;
    }
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
    NSApplication::shared().windowDidOrderFront(*this);
}

void NSWindow::orderOut() {
    widget_->hide();
    if (endModalWhenHidden_) {
        widget_->setWindowModality(Qt::NonModal);
        endModalWhenHidden_ = false;
    }
    NSApplication::shared().windowDidOrderOut(*this);
}

void NSWindow::close() {
    if (auto delegate = delegate_.lock()) delegate->windowWillClose(Notification{"NSWindowWillCloseNotification", this});
    orderOut();
}

void NSWindow::makeFirstResponder(QWidget* responder) {
    if (responder) {
        responder->setFocus();
    } else if (QWidget* focused = widget_->focusWidget()) {
        focused->clearFocus();
    }
}

// Qt takes a change of modality only while the window is hidden.
void NSWindow::setApplicationModal(bool modal) {
    endModalWhenHidden_ = !modal && widget_->isVisible();
    if (!widget_->isVisible()) widget_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
}

void NSWindow::closedFromTitleBar() {
    if (auto delegate = delegate_.lock(); delegate && !delegate->windowShouldClose(*this)) return;
    close();
    NSApplication::shared().abortModalForWindow(*this);
}
