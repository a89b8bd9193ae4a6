#include "Platform/AppKit/MainQueueBridge.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

#include <memory>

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
    if (drainPosted_) return;
    // Made before the flag is raised: the main thread reads the flag before it
    // touches the event, so the event's making is ordered before its use by
    // the flag itself, not only by Qt's queue (whose lock the race detector
    // cannot see).
    auto event = std::make_unique<QEvent>(drainEvent());
    if (!drainPosted_.exchange(true)) QCoreApplication::postEvent(this, event.release());
}

void MainQueueBridge::customEvent(QEvent* event) {
    if (!drainPosted_ || event->type() != drainEvent()) return;
    drainPosted_ = false;  // work queued from here on posts again
    MainLoop::drain();
}
