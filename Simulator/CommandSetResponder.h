#pragma once

#include "Simulator/VendorResponder.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// A camera firmware's command set: the camera knows only the codes of its own
// set, reads each through the set to a command name (an alias code means what
// the set's own entry of that code means) and answers by that name. A code
// outside the set is refused with CHECK CONDITION and leaves the status as it
// was, so a host probing with another set's code loses one command, not the
// time-out.
class CommandSetResponder : public VendorResponder {
public:
    using Handler = std::function<VendorAnswer(const VendorCommand&)>;

    // The set this model's firmware speaks. A camera without one (QXREMV
    // below 1.0.00) knows no code at all.
    static std::shared_ptr<CommandSetResponder> forCamera(std::string_view model, std::string_view firmware);
    explicit CommandSetResponder(std::string setName);

    const std::string& setName() const { return setName_; }
    // The command a code stands for in this camera's set.
    std::optional<std::string> commandFor(std::uint8_t code) const;

    // How the camera answers a command of its set; one without a handler
    // finishes at once with no data.
    void on(std::string_view command, Handler handler);
    // The handler of a command; empty when it has none.
    Handler handler(std::string_view command) const;

    std::optional<VendorAnswer> respond(const VendorCommand& command) override;

private:
    const std::string setName_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler, std::less<>> handlers_;
};
