/*
 * Plays the device end of a command: execute logs it, answers status polls from the camera's own
 * state and puts other vendor commands to the script, then the firmware. An accepted command other
 * than a Read sets finishesAt_, which later polls compare with the clock. mutex_ guards the log,
 * the firmware pointer, the leave callback and the run state; firmware and callback are copied out
 * and called without it, so they can call back into the camera without deadlock.
 */
#include "Simulator/VirtualCamera.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::uint32_t kStatusValid = 16;
constexpr std::size_t kStatusReplySize = 16;

SCSIResult good(std::vector<std::uint8_t> data, std::uint64_t accepted) {
    return {kSCSIServiceResponse_TASK_COMPLETE, kSCSITaskStatus_GOOD, std::move(data), accepted};
}

SCSIResult checkCondition() { return {kSCSIServiceResponse_TASK_COMPLETE, kSCSITaskStatus_CHECK_CONDITION, {}, 0}; }

}  // namespace

VirtualCamera::VirtualCamera() : VirtualCamera(Identity{}) {}

void VirtualCamera::setFirmware(std::shared_ptr<VendorResponder> firmware) {
    std::lock_guard lock(mutex_);
    firmware_ = std::move(firmware);
}

std::vector<SCSICommand> VirtualCamera::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<VendorCommand> VirtualCamera::vendorCommands() const {
    std::vector<VendorCommand> commands;
    // received() locks and returns a copy, so mutex_ must not be held here.
    for (const auto& command : received()) {
        if (auto vendor = VendorCommand::decode(command)) commands.push_back(std::move(*vendor));
    }
    return commands;
}

std::size_t VirtualCamera::statusPolls() const {
    auto commands = vendorCommands();
    return static_cast<std::size_t>(std::ranges::count(commands, VendorCommand::Kind::Status, &VendorCommand::kind));
}

void VirtualCamera::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

void VirtualCamera::setLeaveBus(std::function<void()> leave) {
    std::lock_guard lock(mutex_);
    leaveBus_ = std::move(leave);
}

void VirtualCamera::unplugged() {
    std::shared_ptr<VendorResponder> firmware;
    {
        std::lock_guard lock(mutex_);
        leaveBus_ = nullptr;
        firmware = firmware_;
    }
    if (firmware) firmware->unplugged();
}

void VirtualCamera::leaveBus() {
    std::function<void()> leave;
    {
        std::lock_guard lock(mutex_);
        leave = leaveBus_;
    }
    if (leave) leave();
}

// The caller holds mutex_. An absent finishesAt_ means running for good; at the very instant it
// names, the command is already finished.
bool VirtualCamera::isRunning() const { return !finishesAt_ || Clock::shared().now() < *finishesAt_; }

VendorAnswer VirtualCamera::answerFor(const VendorCommand& command) {
    if (auto scripted = script_.respond(command)) return *scripted;
    std::shared_ptr<VendorResponder> firmware;
    {
        std::lock_guard lock(mutex_);
        firmware = firmware_;
    }
    if (firmware) {
        if (auto answer = firmware->respond(command)) return *answer;
    }
    return {};
}

void VirtualCamera::execute(const SCSICommand& command, Completion complete) {
    {
        std::lock_guard lock(mutex_);
        received_.push_back(command);
    }
    // Checked after the logging, so received() shows a muted camera's commands too.
    if (muted_) return;
    auto vendor = VendorCommand::decode(command);
    if (!vendor) {
        complete(checkCondition());
        return;
    }
    if (vendor->kind == VendorCommand::Kind::Status) {
        answerStatus(*vendor, complete);
        return;
    }
    VendorAnswer answer = answerFor(*vendor);
    switch (answer.outcome) {
        // complete is not called, and finishesAt_ keeps the previous command's time.
        case VendorAnswer::Outcome::NoAnswer: return;
        case VendorAnswer::Outcome::LeaveBus: leaveBus(); return;
        case VendorAnswer::Outcome::CheckCondition: complete(checkCondition()); return;
        case VendorAnswer::Outcome::LeaveAfterStatus: {
            std::lock_guard lock(mutex_);
            leavesAfterStatus_ = true;
            break;
        }
        case VendorAnswer::Outcome::Good: break;
    }
    // A Read leaves finishesAt_ alone, so fetching data does not restart the run time: after a
    // ReadPrepare that runs 2 s, a Read at 1 s leaves 1 s to go.
    if (vendor->kind != VendorCommand::Kind::Read) {
        std::lock_guard lock(mutex_);
        finishesAt_.reset();
        if (answer.runsFor) finishesAt_ = Clock::shared().now() + *answer.runsFor;
    }
    auto& data = answer.data;
    const bool sendsData = command.direction == kSCSIDataTransfer_FromTargetToInitiator;
    // Cuts a long answer but never pads a short one: with 16 bytes requested, 20 become 16 and 5
    // stay 5.
    data.resize(sendsData ? std::min<std::size_t>(data.size(), command.requestedCount) : 0);
    complete(good(std::move(data), command.dataOut.size()));
}

void VirtualCamera::answerStatus(const VendorCommand& command, const Completion& complete) {
    std::array<std::uint32_t, 4> words{script_.statusWord0().value_or(kStatusValid), 0, 0, 0};
    bool leavesNow = false;
    {
        std::lock_guard lock(mutex_);
        words[2] = isRunning() ? 0 : 1;
        // Taking the flag also clears it, so one LeaveAfterStatus answer causes one departure.
        leavesNow = std::exchange(leavesAfterStatus_, false);
    }
    std::vector<std::uint8_t> reply(kStatusReplySize);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Little-endian: 16 goes out as 10 00 00 00, and words[2] starts at byte 8.
        for (std::size_t b = 0; b < 4; ++b) reply[i * 4 + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
    }
    reply.resize(std::min<std::size_t>(reply.size(), command.length));
    // The count comes first because || would skip it whenever leavesNow is set.
    const bool leaving = script_.countStatusPoll() || leavesNow;
    complete(good(std::move(reply), 0));
    if (leaving) leaveBus();
}
