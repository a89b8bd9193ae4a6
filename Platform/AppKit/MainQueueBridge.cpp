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

void MainQueueBridge::drainQueued() {
    drainPosted_ = false;  // work queued from here on posts again
    MainLoop::drain();
}
