/*
 * Keeps one process-wide machine behind a mutex and answers each question by copying it out,
 * calling the copy's function with the lock released, and falling back to a default when that
 * function is not set.
 */
#include "Platform/AVFoundation/AVCaptureHardware.h"

#include <mutex>

namespace {

// Function-local, so it exists at its first use, even during another file's static initialisation.
std::mutex& machineMutex() {
    static std::mutex mutex;
    return mutex;
}

AVCaptureHardware::Machine& installedMachine() {
    static AVCaptureHardware::Machine machine;
    return machine;
}

// A copy, so the machine is never called under the lock.
AVCaptureHardware::Machine machine() {
    std::lock_guard lock(machineMutex());
    return installedMachine();
}

}  // namespace

void AVCaptureHardware::setMachine(Machine machine) {
    // A call already under way finishes on the machine it copied; the next call sees the new one.
    std::lock_guard lock(machineMutex());
    installedMachine() = std::move(machine);
}

std::vector<AVCaptureHardware::Device> AVCaptureHardware::devices() {
    auto m = machine();
    return m.devices ? m.devices() : std::vector<Device>{};
}

bool AVCaptureHardware::isAccessGranted(const AVMediaType& mediaType) {
    auto m = machine();
    return !m.isAccessGranted || m.isAccessGranted(mediaType);
}

QImage AVCaptureHardware::frame(const std::string& uniqueID, Clock::Time at) {
    auto m = machine();
    return m.frame ? m.frame(uniqueID, at) : QImage{};
}

std::vector<float> AVCaptureHardware::channelLevels(const std::string& uniqueID, Clock::Time at) {
    auto m = machine();
    return m.channelLevels ? m.channelLevels(uniqueID, at) : std::vector<float>{};
}
