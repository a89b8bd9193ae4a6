/*
 * Runs the application's life cycle and its modal windows. run() makes the delegate and the first
 * window from the storyboard, then stays in an event loop until terminate(). Each modal window
 * gets a session with its own nested loop, kept in a list with the innermost last. Sessions may be
 * ended from other threads: the list and each answer are guarded by sessionsMutex_, while the
 * loops themselves are left only on the main thread.
 */
#include "Platform/AppKit/NSApplication.h"

#include "Platform/AppKit/MainQueueBridge.h"
#include "Platform/AppKit/NSApplicationDelegate.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <stdexcept>

// Shared between the run that waits on it and whoever ends it, so the loop still exists when an
// exit queued from another thread arrives after the run has returned.
struct NSApplication::ModalSession {
    NSWindow* window = nullptr;
    QEventLoop loop;
    NSModalResponse response = NSModalResponseAbort;  // written before `ended`
    std::atomic<bool> ended{false};
};

NSApplication& NSApplication::shared() {
    static NSApplication* application = new NSApplication();  // lives as long as the process
    return *application;
}

NSApplication::NSApplication() {
    // The bridge made below attaches to Qt's event dispatcher, so the Qt application has to exist
    // first.
    if (!QGuiApplication::instance()) throw std::logic_error("NSApplication needs a QApplication");
    QGuiApplication::setQuitOnLastWindowClosed(false);  // only terminate() ends the application
    bridge_ = std::make_unique<MainQueueBridge>();
}

void NSApplication::tellDelegate(void (NSApplicationDelegate::*callback)(const Notification&), const char* name) {
    if (delegate_) ((*delegate_).*callback)(Notification{name, this});
}

int NSApplication::run() {
    terminated_ = false;
    const NSStoryboard& storyboard = NSStoryboard::storyboardWithName("Main");
    // A delegate set beforehand stays when the storyboard makes none.
    if (auto delegate = storyboard.instantiateApplicationDelegate()) delegate_ = std::move(delegate);
    tellDelegate(&NSApplicationDelegate::applicationWillFinishLaunching,
                 "NSApplicationWillFinishLaunchingNotification");
    initialController_ = storyboard.instantiateInitialController();
    // Drawn before did-finish-launching, whose work may keep the main thread busy a while.
    auto controller = std::dynamic_pointer_cast<NSWindowController>(initialController_);
    if (controller && controller->window()) {
        controller->showWindow();
        controller->window()->display();
    }
    tellDelegate(&NSApplicationDelegate::applicationDidFinishLaunching, "NSApplicationDidFinishLaunchingNotification");
    // The delegate may have called terminate() while launching. No loop was there to exit then, so
    // it must not be entered now.
    if (!terminated_) {
        QEventLoop loop;
        eventLoop_ = &loop;
        loop.exec();
        eventLoop_ = nullptr;
    }
    terminated_ = false;  // a later run starts afresh
    return 0;
}

void NSApplication::terminate() {
    tellDelegate(&NSApplicationDelegate::applicationWillTerminate, "NSApplicationWillTerminateNotification");
    // Set before the sessions are ended, so that a modal run begun from here on returns Abort at
    // once instead of waiting.
    terminated_ = true;
    std::vector<std::shared_ptr<ModalSession>> running;
    {
        std::lock_guard lock(sessionsMutex_);
        // Copied, because end() locks the same mutex for each session.
        running = sessions_;
    }
    for (const auto& session : running) end(session, NSModalResponseAbort);
    if (eventLoop_) eventLoop_->exit();
}

NSModalResponse NSApplication::runModalForWindow(NSWindow& window) {
    if (terminated_) return NSModalResponseAbort;
    // Keeps a window held by shared pointers alive through the nested loop, whose handlers may
    // drop the other references.
    auto keepWindow = window.weak_from_this().lock();
    auto session = std::make_shared<ModalSession>();
    session->window = &window;
    {
        std::lock_guard lock(sessionsMutex_);
        // Listed before the window shows, so that a stop arriving as it appears finds the session.
        sessions_.push_back(session);
    }
    window.setApplicationModal(true);
    window.makeKeyAndOrderFront();
    {
        NSRunLoop::ModeScope modal(NSModalPanelRunLoopMode);
        // exec() forgets an exit() that came before it, hence the flag.
        while (!session->ended) session->loop.exec();
    }
    {
        std::lock_guard lock(sessionsMutex_);
        std::erase(sessions_, session);
    }
    window.setApplicationModal(false);
    return session->response;
}

// Call with sessionsMutex_ held. Ended sessions are passed over even while their loops still
// unwind: with B run inside A, two stops in a row end B and then A. A null window matches any
// session.
std::shared_ptr<NSApplication::ModalSession> NSApplication::innermostRunLocked(const NSWindow* window) const {
    auto running = std::find_if(sessions_.rbegin(), sessions_.rend(), [window](const auto& session) {
        return !session->ended && (!window || session->window == window);
    });
    return running == sessions_.rend() ? nullptr : *running;
}

void NSApplication::stopModal() { stopModalWithCode(NSModalResponseStop); }

void NSApplication::abortModal() { stopModalWithCode(NSModalResponseAbort); }

void NSApplication::stopModalWithCode(NSModalResponse code) {
    std::shared_ptr<ModalSession> session;
    {
        std::lock_guard lock(sessionsMutex_);
        // Only the search is done under the lock, as end() takes it again.
        session = innermostRunLocked(nullptr);
    }
    if (session) end(session, code);
}

void NSApplication::end(const std::shared_ptr<ModalSession>& session, NSModalResponse response) {
    {
        std::lock_guard lock(sessionsMutex_);
        // The first answer stands: closing a window after its button was pressed does not turn the
        // response into Abort.
        if (session->ended) return;
        session->response = response;
        session->ended = true;
    }
    // The loop belongs to the main thread.
    if (MainLoop::isMainThread()) {
        session->loop.exit();
    } else {
        // The block holds the session, not just its loop, so it stays valid until the exit has
        // run.
        DispatchQueue::main().async([session] { session->loop.exit(); });
    }
}

NSWindow* NSApplication::modalWindow() const {
    std::lock_guard lock(sessionsMutex_);
    auto session = innermostRunLocked(nullptr);
    return session ? session->window : nullptr;
}

void NSApplication::windowDidOrderFront(NSWindow& window) {
    // A window not owned by a shared pointer gives null here and is not listed. One brought to the
    // front again is not listed twice.
    auto shared = std::static_pointer_cast<NSWindow>(window.weak_from_this().lock());
    if (shared && std::find(windows_.begin(), windows_.end(), shared) == windows_.end()) {
        windows_.push_back(std::move(shared));
    }
}

void NSApplication::windowDidOrderOut(NSWindow& window) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == &window; });
    if (it == windows_.end()) return;
    // Let go at the next turn of the loop: the window may be closing from its own
    // handler. Kept here rather than in the block, so that work still queued
    // when the process ends holds no window.
    closedWindows_.push_back(std::move(*it));
    windows_.erase(it);
    DispatchQueue::main().async([] { NSApplication::shared().closedWindows_.clear(); });
}

void NSApplication::abortModalForWindow(const NSWindow& window) {
    std::shared_ptr<ModalSession> session;
    {
        std::lock_guard lock(sessionsMutex_);
        session = innermostRunLocked(&window);
    }
    // Nothing happens for a window that is not modal or whose session has already ended.
    if (session) end(session, NSModalResponseAbort);
}
