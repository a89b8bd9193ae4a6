/*
 * Turns a command code into its name in one command set and passes the command to the handler
 * registered for that name. Handlers can thus be written once for sets that number their commands
 * differently.
 */
#include "Simulator/CommandSetResponder.h"

#include "CameraProtocol/QXRCommandSets.h"
#include "Simulator/FirmwareGenerations.h"

std::shared_ptr<CommandSetResponder> CommandSetResponder::forCamera(std::string_view model,
                                                                    std::string_view firmware) {
    return std::make_shared<CommandSetResponder>(FirmwareGenerations::commandSetOf(model, firmware));
}

CommandSetResponder::CommandSetResponder(std::string setName) : setName_(std::move(setName)) {}

std::optional<std::string> CommandSetResponder::commandFor(std::uint8_t code) const {
    const QXRCommandSets::CommandSet* set = QXRCommandSets::find(setName_);
    if (!set) return std::nullopt;
    // The set's own name wins over an alias with the same code; among aliases the first match
    // counts.
    if (const auto own = set->command(code)) return std::string(*own);
    for (const QXRCommandSets::Entry& alias : QXRCommandSets::aliasEntries(setName_))
        if (alias.code == code) return std::string(alias.name);
    return std::nullopt;
}

void CommandSetResponder::on(std::string_view command, Handler handler) {
    std::lock_guard lock(mutex_);
    // A later registration for the same name replaces the earlier one.
    handlers_.insert_or_assign(std::string(command), std::move(handler));
}

CommandSetResponder::Handler CommandSetResponder::handler(std::string_view command) const {
    std::lock_guard lock(mutex_);
    const auto found = handlers_.find(command);
    return found == handlers_.end() ? Handler{} : found->second;
}

std::optional<VendorAnswer> CommandSetResponder::respond(const VendorCommand& command) {
    using Kind = VendorCommand::Kind;
    if (command.kind != Kind::ReadPrepare && command.kind != Kind::Read && command.kind != Kind::Write)
        return std::nullopt;
    const auto name = commandFor(command.code);
    // A code the set does not know fails, as does every code when the set itself is unknown. A
    // known name without a handler gives no answer instead.
    if (!name) return VendorAnswer{.outcome = VendorAnswer::Outcome::CheckCondition};
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        const auto found = handlers_.find(*name);
        if (found == handlers_.end()) return std::nullopt;
        // Copied so that it runs without the lock and may itself register or look up handlers.
        handler = found->second;
    }
    return handler(command);
}
