/*
 * Keeps one rule per vendor command code, plus an optional status word and a poll countdown, for a
 * simulated camera to answer from. Tests of state and changes to it share one mutex, so a script
 * can be altered while commands are being answered.
 */
#include "Simulator/CameraScript.h"

using Outcome = VendorAnswer::Outcome;

// Creates a default rule for a new code; the caller must hold mutex_. Changes add up: reject()
// after answer() keeps the data.
VendorAnswer& CameraScript::ruleLocked(std::uint8_t code) { return rules_[code]; }

void CameraScript::answer(std::uint8_t code, std::vector<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    ruleLocked(code).data = std::move(data);
}

void CameraScript::reject(std::uint8_t code) {
    std::lock_guard lock(mutex_);
    ruleLocked(code).outcome = Outcome::CheckCondition;
}

void CameraScript::ignore(std::uint8_t code) {
    std::lock_guard lock(mutex_);
    ruleLocked(code).outcome = Outcome::NoAnswer;
}

void CameraScript::leaveBusOn(std::uint8_t code) {
    std::lock_guard lock(mutex_);
    ruleLocked(code).outcome = Outcome::LeaveBus;
}

void CameraScript::finishAfter(std::uint8_t code, Duration running) {
    std::lock_guard lock(mutex_);
    ruleLocked(code).runsFor = running;
}

void CameraScript::neverFinish(std::uint8_t code) {
    std::lock_guard lock(mutex_);
    ruleLocked(code).runsFor.reset();
}

// Replaces the whole rule, dropping what earlier calls set for the code.
void CameraScript::set(std::uint8_t code, VendorAnswer answer) {
    std::lock_guard lock(mutex_);
    rules_.insert_or_assign(code, std::move(answer));
}

void CameraScript::setStatusWord0(std::uint32_t word) {
    std::lock_guard lock(mutex_);
    statusWord0_ = word;
}

std::optional<std::uint32_t> CameraScript::statusWord0() const {
    std::lock_guard lock(mutex_);
    return statusWord0_;
}

void CameraScript::leaveAfterStatusPolls(int polls) {
    std::lock_guard lock(mutex_);
    pollsBeforeLeaving_ = polls;
}

bool CameraScript::countStatusPoll() {
    std::lock_guard lock(mutex_);
    if (!pollsBeforeLeaving_) return false;
    // With 3 polls set, the first two return false; the third returns true and disarms the
    // countdown.
    if (--*pollsBeforeLeaving_ > 0) return false;
    pollsBeforeLeaving_.reset();
    return true;
}

void CameraScript::clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
    statusWord0_.reset();
    pollsBeforeLeaving_.reset();
}

std::optional<VendorAnswer> CameraScript::respond(const VendorCommand& command) {
    std::lock_guard lock(mutex_);
    auto rule = rules_.find(command.code);
    if (rule == rules_.end()) return std::nullopt;
    // Returns a copy, so later changes to the rule do not touch it.
    return rule->second;
}
