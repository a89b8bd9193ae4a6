#pragma once

#include "Platform/Foundation/MainLoop.h"

#include <QObject>

#include <atomic>

// Serves the main queue from Qt's event loop: work queued from any thread runs
// on the main thread at the loop's next turn, in every nested loop too, and the
// clock learns when the loop sleeps so that virtual time can pass meanwhile.
class MainQueueBridge : public QObject, public MainLoopDriver {
    Q_OBJECT

public:
    // On the main thread, with a QApplication.
    MainQueueBridge();
    ~MainQueueBridge() override;

    void wake() override;

    // While one lives, Qt's events are served but the main queue's work waits
    // (a window put on screen before launch has finished). Main thread.
    class Hold {
    public:
        explicit Hold(MainQueueBridge& bridge);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        MainQueueBridge& bridge_;
    };

signals:
    void drainRequested(QPrivateSignal);

private:
    void drainQueued();

    std::atomic<bool> drainPosted_{false};
    int holds_ = 0;
    bool drainHeld_ = false;
};
