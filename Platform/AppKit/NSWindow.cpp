/*
 * Wraps a Qt top-level widget as a window with content, a delegate and modality. Showing goes
 * through orderFrontOver, which sizes and places the window the first time and then reports it to
 * NSApplication; hiding goes through orderOut, which reports it gone. Both the close box and
 * Ctrl+W end in Widget::closeEvent, where the delegate may refuse, while close() skips that
 * question. A content view belongs to its view controller when there is one, otherwise to the
 * window, and this decides whether replacing it detaches or deletes it.
 */
#include "Platform/AppKit/NSWindow.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/MainQueueBridge.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindowDelegate.h"
#include "Platform/Foundation/Clock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace {

// How long, and how often, a window shown just before the main thread gets
// busy looks whether the window system has put it on screen.
constexpr auto kDisplayWait = std::chrono::seconds(2);
// Against the two seconds above, this allows about 200 looks.
constexpr auto kDisplayPoll = std::chrono::milliseconds(10);

// `frame` moved as little as it takes to lie inside `area` (its top left corner when it is too big).
QRect keptInside(QRect frame, const QRect& area) {
    // QRect::right() is the last column inside, hence the + 1. In an area from 0 to 99, a frame 30
    // wide at 90 moves to 70; one 120 wide would get -20, and the outer max puts it at 0.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return frame;
}

}  // namespace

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
        // Accepting the event would let Qt hide the widget by itself, past the delegate and
        // orderOut.
        event->ignore();
        owner_.closedFromTitleBar();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (owner_.performKeyEquivalent(*event)) return event->accept();
        QWidget::keyPressEvent(event);
    }

private:
    NSWindow& owner_;
};

NSWindow::NSWindow() : widget_(new Widget(*this)) {}

NSWindow::~NSWindow() {
    // The content controller keeps its view.
    if (contentViewController_ && contentView_) contentView_->setParent(nullptr);
    // Takes every child still in the widget with it, so a content view set without a controller is
    // deleted here.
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
    // The view is loaded before the old content is touched, so a loadView that throws leaves the
    // window as it was. The controller is stored only after setContentView, which resets
    // contentViewController_.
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
        // A view from a controller is only detached, as its controller deletes it; any other is
        // the window's own. This has to be settled before the controller is reset below.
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
    // Keeps the first showing from replacing this size with the content's preferred one.
    sized_ = true;
}

void NSWindow::setResizable(bool resizable) {
    resizable_ = resizable;
    widget_->layout()->setSizeConstraint(resizable ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
}

void NSWindow::setBackgroundColor(const NSColor& color) { CALayer::layerFor(*widget_).setBackgroundColor(color); }

bool NSWindow::isVisible() const { return widget_->isVisible(); }

void NSWindow::makeKeyAndOrderFront() { orderFrontOver(nullptr); }

void NSWindow::orderFrontOver(const NSWindow* owner) {
    // The size has to be settled before centerOver, which works from the widget's current size.
    if (!sized_) {
        widget_->adjustSize();
        sized_ = true;
    }
    if (!placed_) {
        // Set for windows that are not modal too: placement is considered once, and later showings
        // keep the position the user gave the window.
        placed_ = true;
        if (!owner) owner = frontWindow();
        if (owner && widget_->windowModality() == Qt::ApplicationModal) centerOver(*owner);
    }
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
    NSApplication::shared().windowDidOrderFront(*this);
}

void NSWindow::orderOut() {
    widget_->hide();
    // Completes a setApplicationModal(false) that came while the window was shown; the widget is
    // hidden by now, so Qt takes the change.
    if (endModalWhenHidden_) {
        widget_->setWindowModality(Qt::NonModal);
        endModalWhenHidden_ = false;
    }
    NSApplication::shared().windowDidOrderOut(*this);
}

void NSWindow::close() {
    // The delegate hears of it while the window is still on screen. The lock keeps the delegate
    // alive during the call.
    if (auto delegate = delegate_.lock()) delegate->windowWillClose(Notification{"NSWindowWillCloseNotification", this});
    orderOut();
}

void NSWindow::performClose() { widget_->close(); }

void NSWindow::display() {
    QWindow* handle = widget_->windowHandle();
    // Without a native handle, or while hidden, the window could never be exposed, and the loop
    // would wait out its whole time for nothing.
    if (!handle || !widget_->isVisible()) return;
    MainQueueBridge::Hold hold(*NSApplication::shared().bridge_);
    const auto deadline = Clock::shared().now() + kDisplayWait;
    for (;;) {
        // User input is held back, so no click or key is acted on in the middle of the wait. This
        // runs at least once, even when the window is already exposed.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (handle->isExposed() || Clock::shared().now() >= deadline) break;
        Clock::shared().sleepFor(kDisplayPoll);
    }
    // repaint draws before it returns, where update would wait for the event loop. It is reached
    // after a timeout as well.
    widget_->repaint();
}

bool NSWindow::performKeyEquivalent(const QKeyEvent& event) {
    // Enter on the number pad carries KeypadModifier and would otherwise fail the test for no
    // modifiers.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && event.key() == Qt::Key_W) {
        performClose();
        return true;
    }
    if (modifiers != Qt::NoModifier) return false;
    const bool newline = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (!newline && event.key() != Qt::Key_Escape) return false;
    NSButton* button = buttonWithKeyEquivalent(newline ? NSButton::kReturnKey : NSButton::kEscapeKey);
    if (!button) return false;
    button->click();
    return true;
}

// NSButton has no meta-object of its own, so Qt's casts would take any push button for one.
NSButton* NSWindow::buttonWithKeyEquivalent(const std::string& key) const {
    for (QPushButton* pushButton : widget_->findChildren<QPushButton*>()) {
        auto* button = dynamic_cast<NSButton*>(pushButton);
        // A hidden or disabled match is passed over and the search goes on, so two buttons may
        // share a key as long as one of them is usable.
        if (button && button->keyEquivalent() == key && button->isVisible() && button->isEnabled()) return button;
    }
    return nullptr;
}

// The owner's centre, on the owner's screen with the title bar and the
// borders the owner has.
void NSWindow::centerOver(const NSWindow& owner) {
    const QRect ownerContent = owner.widget_->geometry();
    const QRect ownerFrame = owner.widget_->frameGeometry();
    // The new window may have no frame yet, so the owner's is borrowed. Content at y 130 in a
    // frame starting at y 100 gives a top margin of 30.
    const QMargins decoration(ownerContent.left() - ownerFrame.left(), ownerContent.top() - ownerFrame.top(),
                              ownerFrame.right() - ownerContent.right(), ownerFrame.bottom() - ownerContent.bottom());
    QRect content(QPoint(), widget_->size());
    // Over owner content of 800 by 600 at (100, 130), a window of 400 by 300 gets its corner at
    // (300, 280).
    content.moveCenter(ownerContent.center());
    if (QScreen* screen = owner.widget_->screen()) {
        // The frame, not just the content, has to fit on the screen; the margins come off again
        // because setGeometry takes the content rectangle.
        content = keptInside(content.marginsAdded(decoration), screen->availableGeometry()).marginsRemoved(decoration);
    }
    widget_->setGeometry(content);
}

// The window most recently put in front that is still on screen, other than this one.
const NSWindow* NSWindow::frontWindow() const {
    const auto& windows = NSApplication::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (it->get() != this && (*it)->isVisible()) return it->get();
    }
    return nullptr;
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
    // Ending modality on a shown window is left for orderOut to carry out.
    endModalWhenHidden_ = !modal && widget_->isVisible();
    if (!widget_->isVisible()) widget_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
}

void NSWindow::closedFromTitleBar() {
    // A window without a living delegate closes unasked.
    if (auto delegate = delegate_.lock(); delegate && !delegate->windowShouldClose(*this)) return;
    close();
    NSApplication::shared().abortModalForWindow(*this);
}
