#include "Simulator/CameraReEnumerator.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <map>
#include <mutex>
#include <set>

// Shared with the returns on the queue and with a camera's way of leaving.
struct CameraReEnumerator::State : std::enable_shared_from_this<State> {
    explicit State(SimulatedHost& host) : host(host) {}

    bool isOver() {
        std::lock_guard lock(mutex);
        return ended;
    }
    void reboot(const std::shared_ptr<VirtualCamera>& camera, Duration away);
    // `again`: the camera that came back leaves the same way next time.
    void rebootOnLeaving(const std::shared_ptr<VirtualCamera>& camera, Duration away, bool again);
    void plugAfter(std::shared_ptr<VirtualCamera> camera, Duration away);
    // A return is counted from the moment it is decided, before any queue
    // hop, so settle() never sees a quiet simulator that is about to move.
    void expectReturn();
    void scheduleReturn(std::shared_ptr<VirtualCamera> camera, Duration away, bool again = false);
    void endReturn();
    // Whether a return due now is still wanted; counts it as made.
    bool takeReturn(const VirtualCamera& camera);

    SimulatedHost& host;
    DispatchQueue queue{"com.velmora.simulator.re-enumeration"};
    std::mutex mutex;
    bool ended = false;
    // A camera in webcam mode -> what is on the bus for it meanwhile.
    std::map<const VirtualCamera*, std::shared_ptr<VirtualCamera>> webcams;
    // Cameras off the bus with a return scheduled (each held by its return),
    // and those of them pulled out meanwhile.
    std::multiset<const VirtualCamera*> returning;
    std::set<const VirtualCamera*> pulledOut;
    // Returns not yet made; under the clock's mutex.
    int pending = 0;
    ClockCondition returned;
};

void CameraReEnumerator::State::reboot(const std::shared_ptr<VirtualCamera>& camera, Duration away) {
    host.unplug(*camera);
    plugAfter(camera, away);
}

void CameraReEnumerator::State::plugAfter(std::shared_ptr<VirtualCamera> camera, Duration away) {
    expectReturn();
    scheduleReturn(std::move(camera), away);
}

void CameraReEnumerator::State::expectReturn() {
    std::lock_guard lock(Clock::shared().mutex());
    ++pending;
}

void CameraReEnumerator::State::scheduleReturn(std::shared_ptr<VirtualCamera> camera, Duration away, bool again) {
    {
        std::lock_guard lock(mutex);
        returning.insert(camera.get());
    }
    queue.asyncAfter(away, [state = shared_from_this(), camera = std::move(camera), away, again] {
        if (state->takeReturn(*camera) && !state->isOver()) {
            state->host.plug(camera);  // the bus tells the camera anew how to leave
            if (again) state->rebootOnLeaving(camera, away, again);
        }
        state->endReturn();
    });
}

void CameraReEnumerator::State::rebootOnLeaving(const std::shared_ptr<VirtualCamera>& camera, Duration away,
                                                bool again) {
    std::weak_ptr<State> weakState = weak_from_this();
    std::weak_ptr<VirtualCamera> leaving = camera;
    camera->setLeaveBus([weakState, leaving, away, again] {
        auto state = weakState.lock();
        if (!state) return;
        state->expectReturn();
        state->queue.async([state, leaving, away, again] {
            auto gone = leaving.lock();
            // Pulled out by hand since it began to leave: it stays out.
            if (!gone || state->isOver() || !state->host.isPlugged(*gone)) return state->endReturn();
            state->host.unplug(*gone);
            state->scheduleReturn(gone, away, again);
        });
    });
}

bool CameraReEnumerator::State::takeReturn(const VirtualCamera& camera) {
    std::lock_guard lock(mutex);
    returning.erase(returning.find(&camera));
    return pulledOut.erase(&camera) == 0;
}

void CameraReEnumerator::State::endReturn() {
    std::lock_guard lock(Clock::shared().mutex());
    --pending;
    returned.notifyAll();
}

CameraReEnumerator::CameraReEnumerator(SimulatedHost& host) : state_(std::make_shared<State>(host)) {}

CameraReEnumerator::~CameraReEnumerator() {
    {
        std::lock_guard lock(state_->mutex);
        state_->ended = true;
    }
    state_->queue.sync([] {});  // a return under way finishes first
}

void CameraReEnumerator::reboot(const std::shared_ptr<VirtualCamera>& camera, Duration away) {
    state_->reboot(camera, away);
}

void CameraReEnumerator::rebootOnLeaving(const std::shared_ptr<VirtualCamera>& camera, Duration away) {
    state_->rebootOnLeaving(camera, away, false);
}

void CameraReEnumerator::rebootWheneverLeaving(const std::shared_ptr<VirtualCamera>& camera, Duration away) {
    state_->rebootOnLeaving(camera, away, true);
}

void CameraReEnumerator::switchToWebcam(const std::shared_ptr<VirtualCamera>& camera, Duration away) {
    VirtualCamera::Identity identity = camera->identity();
    identity.productId = kWebcamProductID;
    auto webcam = std::make_shared<VirtualCamera>(identity);
    {
        std::lock_guard lock(state_->mutex);
        state_->webcams[camera.get()] = webcam;
    }
    state_->host.unplug(*camera);
    state_->plugAfter(std::move(webcam), away);
}

void CameraReEnumerator::switchToMassStorage(const std::shared_ptr<VirtualCamera>& camera, Duration away) {
    std::shared_ptr<VirtualCamera> webcam;
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->webcams.find(camera.get());
        if (found == state_->webcams.end()) return;
        webcam = std::move(found->second);
        state_->webcams.erase(found);
    }
    state_->host.unplug(*webcam);
    state_->plugAfter(camera, away);
}

bool CameraReEnumerator::isInWebcamMode(const VirtualCamera& camera) const {
    std::lock_guard lock(state_->mutex);
    return state_->webcams.contains(&camera);
}

// On the queue, after any leaving the camera began, so that nothing brings it back.
void CameraReEnumerator::pullOut(const std::shared_ptr<VirtualCamera>& camera) {
    state_->queue.sync([&] {
        std::shared_ptr<VirtualCamera> webcam;
        {
            std::lock_guard lock(state_->mutex);
            if (auto found = state_->webcams.find(camera.get()); found != state_->webcams.end()) {
                webcam = std::move(found->second);
                state_->webcams.erase(found);
            }
            for (const VirtualCamera* form : {camera.get(), webcam.get()})
                if (form && state_->returning.contains(form)) state_->pulledOut.insert(form);
        }
        state_->host.unplug(*camera);
        if (webcam) state_->host.unplug(*webcam);
    });
}

void CameraReEnumerator::settle() {
    std::unique_lock lock(Clock::shared().mutex());
    state_->returned.wait(lock, std::nullopt, [&] { return state_->pending == 0; });
}
