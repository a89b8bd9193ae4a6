#pragma once

#include "Platform/AppKit/NSResponder.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class NSWindow;

// Owns a view, loaded on first use. The appearance callbacks fire whenever the
// view comes on screen or leaves it: with its window, and also when it is put
// into or taken out of a shown view (a page swap). A view added to a shown
// view appears when it is shown (QWidget::show), as Qt wants.
class NSViewController : public NSResponder {
public:
    NSViewController();
    ~NSViewController() override;
    NSViewController(const NSViewController&) = delete;
    NSViewController& operator=(const NSViewController&) = delete;

    QWidget* view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // The controller takes the view over.
    void setView(QWidget* view);
    // The window the view is in, or nullptr.
    NSWindow* window() const;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // Shows `controller`'s view in a new application-modal window, centred over
    // this controller's window, and returns at once.
    void presentViewControllerAsModalWindow(std::shared_ptr<NSViewController> controller);
    // Closes the window `controller` was presented in (any controller may ask, itself included).
    void dismissViewController(NSViewController& controller);
    // nullptr when not presented, or when the presenter is gone.
    std::shared_ptr<NSViewController> presentingViewController() const;

protected:
    // Makes the view; the base makes a plain one.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}
    // Before the view lays itself out: when it appears and when it is resized.
    virtual void viewWillLayout() {}

private:
    void viewEvent(QEvent::Type type);

    QPointer<QWidget> view_;
    std::unique_ptr<QObject> viewEvents_;
    bool loading_ = false;
    bool appeared_ = false;
    std::string title_;
    std::weak_ptr<NSObject> presentingViewController_;
};
