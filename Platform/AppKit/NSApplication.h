#pragma once

#include "Platform/AppKit/NSResponder.h"

#include <memory>
#include <mutex>
#include <vector>

class MainQueueBridge;
class NSApplicationDelegate;
class NSWindow;
class QEventLoop;
struct Notification;

using NSModalResponse = long;
inline constexpr NSModalResponse NSModalResponseStop = -1000;
inline constexpr NSModalResponse NSModalResponseAbort = -1001;

// The application: its launch and termination, its windows and its modal runs.
// Main thread only, except where a member says otherwise.
class NSApplication : public NSResponder {
public:
    // The first call needs a QApplication; from then on Qt's event loop serves
    // the main queue.
    static NSApplication& shared();

    const std::shared_ptr<NSApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<NSApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // Launches from the storyboard "Main": its application delegate (when it
    // has one), will-finish-launching, the initial window controller with its
    // window shown and drawn, did-finish-launching; then runs the event loop
    // until terminate(). Main-queue work queued meanwhile runs once the loop runs.
    int run();
    // Tells the delegate, ends every modal run and makes run() return.
    void terminate();

    // Shows the window application-modal and serves the event loop (main
    // queue, dispatch timers, notifications) until the run is stopped or
    // aborted, then gives the response. Runs nest. The main run loop is in the
    // modal-panel mode meanwhile: default-mode NSTimers wait for the run's end.
    NSModalResponse runModalForWindow(NSWindow& window);
    // These end the innermost run that has not ended yet, and do nothing when
    // none is left. Callable from any thread.
    void stopModal();
    void stopModalWithCode(NSModalResponse code);
    void abortModal();
    // Ends the innermost run of this window that has not ended yet, also
    // under other runs still going above it (which go on); nothing when the
    // window has none. Callable from any thread.
    void abortModalForWindow(const NSWindow& window);
    // The window of the innermost run still going, or nullptr.
    NSWindow* modalWindow() const;

    // The windows on screen; the application keeps them alive while they are.
    const std::vector<std::shared_ptr<NSWindow>>& windows() const { return windows_; }

private:
    friend class NSWindow;
    struct ModalSession;

    NSApplication();
    void tellDelegate(void (NSApplicationDelegate::*callback)(const Notification&), const char* name);
    void windowDidOrderFront(NSWindow& window);
    void windowDidOrderOut(NSWindow& window);
    void end(const std::shared_ptr<ModalSession>& session, NSModalResponse response);
    std::shared_ptr<ModalSession> innermostRunLocked(const NSWindow* window) const;

    std::unique_ptr<MainQueueBridge> bridge_;
    std::shared_ptr<NSApplicationDelegate> delegate_;
    std::shared_ptr<NSObject> initialController_;
    std::vector<std::shared_ptr<NSWindow>> windows_;
    std::vector<std::shared_ptr<NSWindow>> closedWindows_;
    mutable std::mutex sessionsMutex_;
    std::vector<std::shared_ptr<ModalSession>> sessions_;
    QEventLoop* eventLoop_ = nullptr;
    bool terminated_ = false;
};
