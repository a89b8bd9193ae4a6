/*
 * Accepts the webcam-mode command, counts it, and runs the owner's switch function from the clock
 * after a delay. The command handler and the pending switch hold the state weakly, so neither acts
 * once the camera's switch object is gone.
 */
#include "Simulator/CameraWebcamSwitch.h"

#include <mutex>

struct CameraWebcamSwitch::State : std::enable_shared_from_this<State> {
    VendorAnswer command(const VendorCommand& command);
    void switchNow();

    mutable std::mutex mutex;
    std::function<void()> switchTo;
    int switches = 0;
};

CameraWebcamSwitch::CameraWebcamSwitch() : state_(std::make_shared<State>()) {}

CameraWebcamSwitch::~CameraWebcamSwitch() = default;

void CameraWebcamSwitch::answer(CommandSetResponder& commands) {
    std::weak_ptr<State> weak = state_;
    commands.on("QXR_WEBCAMMODE", [weak](const VendorCommand& command) {
        auto state = weak.lock();
        return state ? state->command(command) : VendorAnswer{.outcome = VendorAnswer::Outcome::CheckCondition};
    });
}

VendorAnswer CameraWebcamSwitch::State::command(const VendorCommand& command) {
    if (command.kind != VendorCommand::Kind::Write) return {};
    // Refused before anything is counted or scheduled.
    if (command.data.empty() || command.data.front() != 1) return {.outcome = VendorAnswer::Outcome::CheckCondition};
    {
        std::lock_guard lock(mutex);
        ++switches;
    }
    // Each accepted write schedules its own switch, so two writes run the function twice.
    Clock::shared().scheduleAfter(kSwitchTime, [weak = weak_from_this()] {
        if (auto state = weak.lock()) state->switchNow();
    });
    return {};
}

void CameraWebcamSwitch::State::switchNow() {
    std::function<void()> switchTo;
    {
        std::lock_guard lock(mutex);
        // Looked up only now, so it may be set after the command. The copy is called unlocked,
        // letting the function use this object without a deadlock.
        switchTo = this->switchTo;
    }
    if (switchTo) switchTo();
}

void CameraWebcamSwitch::setSwitch(std::function<void()> switchNow) {
    std::lock_guard lock(state_->mutex);
    state_->switchTo = std::move(switchNow);
}

int CameraWebcamSwitch::switches() const {
    std::lock_guard lock(state_->mutex);
    return state_->switches;
}
