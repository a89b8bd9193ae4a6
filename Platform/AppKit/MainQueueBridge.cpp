#include "Platform/AppKit/MainQueueBridge.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

MainQueueBridge::MainQueueBridge() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { MainLoop::driverAboutToBlock(); });
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [] { MainLoop::driverAwake(); });
    // One connection for the bridge's whole life: a wake from a worker then
    // makes nothing of ours, and Qt alone makes, hands over and frees the
    // queued call's event.
    connect(this, &MainQueueBridge::drainRequested, this, &MainQueueBridge::drainQueued, Qt::QueuedConnection);
    MainLoop::setDriver(this);
    wake();  // for work queued before the bridge was there
}

MainQueueBridge::~MainQueueBridge() { MainLoop::setDriver(nullptr); }

void MainQueueBridge::wake() {
    if (!drainPosted_.exchange(true)) emit drainRequested(QPrivateSignal());
}

// A drain asked for while held stays posted, so that nothing posts again until the hold ends.
void MainQueueBridge::drainQueued() {
    if (holds_ > 0) {
        drainHeld_ = true;
        return;
    }
    drainPosted_ = false;  // work queued from here on posts again
    MainLoop::drain();
}

MainQueueBridge::Hold::Hold(MainQueueBridge& bridge) : bridge_(bridge) { ++bridge_.holds_; }

MainQueueBridge::Hold::~Hold() {
    if (--bridge_.holds_ > 0 || !bridge_.drainHeld_) return;
    bridge_.drainHeld_ = false;
    bridge_.drainPosted_ = false;
    bridge_.wake();
}
