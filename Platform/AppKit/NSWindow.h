#pragma once

#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSResponder.h"

#include <QSize>

#include <memory>
#include <string>

class NSButton;
class NSViewController;
class NSWindowController;
class NSWindowDelegate;
class QKeyEvent;
class QWidget;

// A top-level window around a Qt widget. Made with std::make_shared: the
// application keeps a window alive while it is on screen.
class NSWindow : public NSResponder {
public:
    NSWindow();
    ~NSWindow() override;
    NSWindow(const NSWindow&) = delete;
    NSWindow& operator=(const NSWindow&) = delete;

    static std::shared_ptr<NSWindow> windowWithContentViewController(std::shared_ptr<NSViewController> controller);
    // The window `view` is in, or nullptr.
    static NSWindow* windowOf(const QWidget* view);

    QWidget* widget() const;

    std::string title() const;
    void setTitle(const std::string& title);
    const std::shared_ptr<NSViewController>& contentViewController() const { return contentViewController_; }
    // Loads the controller's view and makes it the window's content.
    void setContentViewController(std::shared_ptr<NSViewController> controller);
    QWidget* contentView() const { return contentView_; }
    // The window takes the view over.
    void setContentView(QWidget* view);

    std::shared_ptr<NSWindowDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NSWindowDelegate> delegate) { delegate_ = std::move(delegate); }
    NSWindowController* windowController() const { return windowController_; }

    // Until set, the window takes its content's preferred size when first shown.
    void setContentSize(QSize size);
    // Not resizable: the window keeps the size of its content.
    bool isResizable() const { return resizable_; }
    void setResizable(bool resizable);

    // Fills the window behind its content.
    void setBackgroundColor(const NSColor& color);
    // The window manager draws the title bar here, so this is only kept for
    // the window's own code to read back.
    bool titlebarAppearsTransparent() const { return titlebarAppearsTransparent_; }
    void setTitlebarAppearsTransparent(bool transparent) { titlebarAppearsTransparent_ = transparent; }

    bool isVisible() const;
    // The first time, a modal window opens centred over the window in front of it.
    void makeKeyAndOrderFront();
    void orderOut();
    // Tells the delegate, then takes the window off the screen.
    void close();
    // What the title bar's close box does.
    void performClose();
    // Draws the window at once, after waiting (a little, at most) for the
    // window system to put it on screen; the main queue's work waits meanwhile.
    void display();
    // A key no control with the focus took: Return presses the default button,
    // Escape the Cancel button, Ctrl+W (the platform's Command-W) the close box.
    // False when the window has no use for the key.
    bool performKeyEquivalent(const QKeyEvent& event);
    // nullptr takes the focus away from every control.
    void makeFirstResponder(QWidget* responder);

private:
    friend class NSApplication;        // modality of modal runs
    friend class NSViewController;     // modality and placement of modal presentation
    friend class NSWindowController;   // windowController_
    class Widget;

    void setApplicationModal(bool modal);
    void closedFromTitleBar();
    // Shows the window; a modal one, the first time, centred over `owner`, or
    // when there is none over the window in front.
    void orderFrontOver(const NSWindow* owner);
    void centerOver(const NSWindow& owner);
    const NSWindow* frontWindow() const;
    NSButton* buttonWithKeyEquivalent(const std::string& key) const;

    Widget* widget_;
    std::shared_ptr<NSViewController> contentViewController_;
    QWidget* contentView_ = nullptr;
    std::weak_ptr<NSWindowDelegate> delegate_;
    NSWindowController* windowController_ = nullptr;
    bool resizable_ = true;
    bool sized_ = false;
    bool placed_ = false;
    bool endModalWhenHidden_ = false;
    bool titlebarAppearsTransparent_ = false;
};
