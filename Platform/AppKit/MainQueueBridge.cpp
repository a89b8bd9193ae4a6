#include "Platform/AppKit/MainQueueBridge.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>

MainQueueBridge::MainQueueBridge() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { MainLoop::driverAboutToBlock(); });
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [] { MainLoop::driverAwake(); });
    MainLoop::setDriver(this);
    wake();  // for work queued before the bridge was there
}

MainQueueBridge::~MainQueueBridge() { MainLoop::setDriver(nullptr); }

void MainQueueBridge::wake() {
    // Qt makes the queued call's event itself: every event filter that looks
    // at it reads what Qt wrote, and the flag orders the rest.
    if (!drainPosted_.exchange(true)) QMetaObject::invokeMethod(this, &MainQueueBridge::drainQueued, Qt::QueuedConnection);
}

void MainQueueBridge::drainQueued() {
    drainPosted_ = false;  // work queued from here on posts again
    MainLoop::drain();
}
