#pragma once

#include "Simulator/VendorResponder.h"

#include <map>
#include <mutex>
#include <optional>

// What a test makes a camera do: per command code (for every data phase of
// that code), and for the status polls.
class CameraScript : public VendorResponder {
public:
    void answer(std::uint8_t code, std::vector<std::uint8_t> data);
    void reject(std::uint8_t code);
    void ignore(std::uint8_t code);       // no answer until the host's time-out
    void leaveBusOn(std::uint8_t code);   // the camera leaves while the command is on the wire
    void finishAfter(std::uint8_t code, Duration running);
    void neverFinish(std::uint8_t code);
    void set(std::uint8_t code, VendorAnswer answer);

    // The first word of every status reply (the camera's own is 16).
    void setStatusWord0(std::uint32_t word);
    std::optional<std::uint32_t> statusWord0() const;
    // The camera leaves the bus right after answering the k-th status poll from now.
    void leaveAfterStatusPolls(int polls);
    // Counts one status poll; true when the camera is to leave after it.
    bool countStatusPoll();

    void clear();
    std::optional<VendorAnswer> respond(const VendorCommand& command) override;

private:
    VendorAnswer& ruleLocked(std::uint8_t code);

    mutable std::mutex mutex_;
    std::map<std::uint8_t, VendorAnswer> rules_;
    std::optional<std::uint32_t> statusWord0_;
    std::optional<int> pollsBeforeLeaving_;
};
