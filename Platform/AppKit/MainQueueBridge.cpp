#include "Platform/AppKit/MainQueueBridge.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

namespace {

QEvent::Type drainEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

MainQueueBridge::MainQueueBridge() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { MainLoop::driverAboutToBlock(); });
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [] { MainLoop::driverAwake(); });
    MainLoop::setDriver(this);
    wake();  // for work queued before the bridge was there
}

MainQueueBridge::~MainQueueBridge() { MainLoop::setDriver(nullptr); }

void MainQueueBridge::wake() {
    if (!drainPosted_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(drainEvent()));
}

void MainQueueBridge::customEvent(QEvent* event) {
    if (event->type() != drainEvent()) return;
    drainPosted_ = false;  // work queued from here on posts again
    MainLoop::drain();
}
