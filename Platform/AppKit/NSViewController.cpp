/*
 * Loads a view on first use and turns its show, hide and resize events into the appearance and
 * layout callbacks. setView puts an event filter on the view, the filter hands each event type to
 * viewEvent, and appeared_ there keeps appearing and disappearing in pairs. Modal presentation
 * puts another controller's view into a new NSWindow and remembers the presenter weakly.
 */
#include "Platform/AppKit/NSViewController.h"

#include "Platform/AppKit/NSWindow.h"

#include <QEvent>

#include <functional>
#include <stdexcept>

namespace {

// Hands the view's show, hide and resize events to its controller.
class ViewEvents : public QObject {
public:
    explicit ViewEvents(std::function<void(QEvent::Type)> handler) : handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Spontaneous ones come from the window system (minimising), not from the hierarchy.
        if (!event->spontaneous()) handler_(event->type());
        return false;
    }

private:
    std::function<void(QEvent::Type)> handler_;
};

}  // namespace

NSViewController::NSViewController() = default;

NSViewController::~NSViewController() {
    // The filter goes first, or events sent while the view is deleted would call back into a
    // controller being destroyed.
    viewEvents_.reset();
    delete view_.data();
}

QWidget* NSViewController::view() {
    // loading_ keeps a view() call made inside loadView from starting a second load; it gets
    // whatever setView has set so far.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) throw std::logic_error("loadView made no view");
        viewDidLoad();
    }
    return view_;
}

void NSViewController::loadView() { setView(new QWidget); }

void NSViewController::setView(QWidget* view) {
    viewEvents_.reset();
    view_ = view;
    viewEvents_ = std::make_unique<ViewEvents>([this](QEvent::Type type) { viewEvent(type); });
    view->installEventFilter(viewEvents_.get());
}

NSWindow* NSViewController::window() const { return NSWindow::windowOf(view_); }

void NSViewController::viewEvent(QEvent::Type type) {
    if (type == QEvent::Show && !appeared_) {
        appeared_ = true;
        viewWillAppear();
        viewWillLayout();
        viewDidAppear();
    } else if (type == QEvent::Hide && appeared_) {
        appeared_ = false;
        viewWillDisappear();
        viewDidDisappear();
    } else if (type == QEvent::Resize && appeared_) {
        // Sizes set before the first show are skipped, since appearing runs viewWillLayout anyway.
        viewWillLayout();
    }
}

void NSViewController::presentViewControllerAsModalWindow(std::shared_ptr<NSViewController> controller) {
    controller->presentingViewController_ = weak_from_this();
    auto window = std::make_shared<NSWindow>();
    // After the view has loaded: loading may give the controller its title.
    const auto& presented = *controller;
    window->setContentViewController(std::move(controller));
    window->setTitle(presented.title());
    // Must come before the window is shown: modality cannot change afterwards, and only a modal
    // window is centred over its owner.
    window->setApplicationModal(true);
    window->orderFrontOver(this->window());
}

void NSViewController::dismissViewController(NSViewController& controller) {
    controller.presentingViewController_.reset();
    if (NSWindow* window = controller.window()) window->close();
}

std::shared_ptr<NSViewController> NSViewController::presentingViewController() const {
    return std::static_pointer_cast<NSViewController>(presentingViewController_.lock());
}
