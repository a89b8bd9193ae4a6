/*
 * Carries service events from the kernel's observer to callbacks on a run loop. An event is
 * matched against each notification, the service is put in that notification's arrived list, and a
 * message is queued; signalling the source later makes deliver move the arrivals into the iterator
 * and call back if it was empty. The port's mutex guards the notifications, messages and arrivals,
 * whereas the iterator's contents are changed outside it, in deliver. The port and the object
 * table share each iterator, which is how deliver notices that its handle was released.
 */
#include "Platform/IOKit/IONotificationPort.h"

#include "Platform/IOKit/IOObjectTable.h"

#include <deque>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace {

// Matched and first-match are treated alike: both report publication. An unknown type gives no
// event, which the caller turns into a bad argument.
std::optional<IOService::Event> eventOf(std::string_view type) {
    if (type == kIOMatchedNotification || type == kIOFirstMatchNotification) return IOService::Event::Published;
    if (type == kIOTerminatedNotification) return IOService::Event::Terminated;
    return std::nullopt;
}

}  // namespace

struct IONotificationPort::State {
    struct Notification {
        IOService::Event event = IOService::Event::Published;
        PropertyTable matching;
        IOServiceMatchingCallback callback = nullptr;
        void* refCon = nullptr;
        io_iterator_t handle = 0;
        std::shared_ptr<IOObjectTable::Iterator> iterator = std::make_shared<IOObjectTable::Iterator>();
        // Arrived since the last delivery; under the port's mutex.
        std::vector<OSSharedPtr<IOService>> arrived;
        // Services the iterator started with whose publication may still be on its way.
        std::set<UInt64> listedAtStart;
        // True while a message for this notification waits, so that it has at most one in the
        // queue. Three services arriving before delivery make one message and one callback at
        // most.
        bool messageQueued = false;
    };

    std::mutex mutex;
    std::vector<std::shared_ptr<Notification>> notifications;
    std::deque<std::shared_ptr<Notification>> messages;
    std::unique_ptr<CFRunLoopSource> source;

    void onServiceEvent(IOService::Event event, IOService& service);
    void deliver();
    void remove(const std::shared_ptr<Notification>& notification);
};

void IONotificationPort::State::onServiceEvent(IOService::Event event, IOService& service) {
    std::lock_guard lock(mutex);
    bool queued = false;
    for (const auto& notification : notifications) {
        if (notification->event != event || !service.passesMatching(notification->matching)) continue;
        // The caller already has this service from the starting list, so the event is swallowed.
        // Erasing the id as it is found means one listing hides one event.
        if (notification->listedAtStart.erase(service.getRegistryEntryID())) continue;
        notification->arrived.emplace_back(&service, OSRetain);
        if (notification->messageQueued) continue;
        notification->messageQueued = true;
        messages.push_back(notification);
        queued = true;
    }
    if (queued) source->signal();
}

// On the main thread, one message at a time, in the order they came.
void IONotificationPort::State::deliver() {
    for (;;) {
        std::shared_ptr<Notification> notification;
        std::vector<OSSharedPtr<IOService>> arrived;
        {
            // The lock covers only the taking of the message. The callback may add a notification,
            // which locks this same mutex, so holding it further would deadlock.
            std::lock_guard lock(mutex);
            if (messages.empty()) return;
            notification = std::move(messages.front());
            messages.pop_front();
            notification->messageQueued = false;
            arrived = std::move(notification->arrived);
        }
        // Nobody tells the port when an iterator is released. The lookup then no longer gives this
        // iterator, and the notification is dropped here, when its next message comes up.
        if (IOObjectTable::shared().iterator(notification->handle) != notification->iterator) {
            remove(notification);
            continue;
        }
        auto& iterator = *notification->iterator;
        // Must be read before the arrivals are added. With 2 of 2 services taken, the list is
        // reset, the new ones start at index 0 and the callback runs; with 1 of 2 taken, they are
        // appended at index 2 and no callback runs.
        const bool armed = iterator.next >= iterator.services.size();
        if (armed) iterator = {};
        for (auto& service : arrived) iterator.services.push_back(std::move(service));
        if (armed) notification->callback(notification->refCon, notification->handle);
    }
}

void IONotificationPort::State::remove(const std::shared_ptr<Notification>& notification) {
    std::lock_guard lock(mutex);
    std::erase(notifications, notification);
}

IONotificationPort::IONotificationPort() : state_(std::make_shared<State>()) {
    // The state owns the source, so a strong pointer in the source's callback would form a cycle
    // and neither would be freed.
    state_->source = std::make_unique<CFRunLoopSource>([weak = std::weak_ptr<State>(state_)] {
        if (auto state = weak.lock()) state->deliver();
    });
    observer_ = IOService::addObserver(
        [weak = std::weak_ptr<State>(state_)](IOService::Event event, IOService& service) {
            if (auto state = weak.lock()) state->onServiceEvent(event, service);
        });
}

IONotificationPort::~IONotificationPort() {
    // The observer goes first, so that new events stop before the source is invalidated. Clearing
    // the queue also ends a deliver that is still in its loop: after the current callback it finds
    // no message and returns.
    IOService::removeObserver(observer_);
    state_->source->invalidate();
    std::lock_guard lock(state_->mutex);
    state_->notifications.clear();
    state_->messages.clear();
}

CFRunLoopSource& IONotificationPort::runLoopSource() { return *state_->source; }

kern_return_t IONotificationPort::addMatchingNotification(const char* type, PropertyTable matching,
                                                          IOServiceMatchingCallback callback, void* refCon,
                                                          io_iterator_t* handle) {
    const auto event = type ? eventOf(type) : std::nullopt;
    if (!event || !callback || !handle) return kIOReturnBadArgument;
    auto notification = std::make_shared<State::Notification>();
    notification->event = *event;
    notification->matching = std::move(matching);
    notification->callback = callback;
    notification->refCon = refCon;
    // Under the lock that publications wait for, so none falls between the
    // services listed here and the notification.
    std::lock_guard lock(state_->mutex);
    if (*event == IOService::Event::Published) {
        // No callback runs for these services. The caller must take them all from the iterator
        // before later arrivals can call back; if none match, the iterator is armed from the
        // start.
        notification->iterator->services = IOService::getMatchingServices(notification->matching);
        for (const auto& service : notification->iterator->services)
            notification->listedAtStart.insert(service->getRegistryEntryID());
    }
    // The table's first reference belongs to the caller. The notification keeps the iterator
    // itself but no reference on the handle, so the caller's last release really removes it.
    notification->handle = IOObjectTable::shared().insert(notification->iterator);
    state_->notifications.push_back(notification);
    *handle = notification->handle;
    return kIOReturnSuccess;
}

IONotificationPortRef IONotificationPortCreate(mach_port_t) { return new IONotificationPort(); }

void IONotificationPortDestroy(IONotificationPortRef notify) { delete notify; }

CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify) {
    return notify ? &notify->runLoopSource() : nullptr;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char* notificationType,
                                               PropertyTable matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification) {
    if (!notifyPort) return kIOReturnBadArgument;
    return notifyPort->addMatchingNotification(notificationType, std::move(matching), callback, refCon, notification);
}
