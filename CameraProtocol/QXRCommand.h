#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One camera's commands: name -> one-byte code. A missing name means the
// camera does not support that function.
using CommandDictionary = std::map<std::string, std::uint8_t, std::less<>>;
// Set name (model, "Cmd_", index) -> that set's dictionary.
using CommandSetCache = std::map<std::string, CommandDictionary, std::less<>>;

// The code of a command in the set; none where the camera lacks it.
std::optional<std::uint8_t> commandCode(const CommandDictionary& commands, std::string_view name);

// The process-wide command-set cache: every command set's dictionary with its
// alias entries. A rebuild assembles the whole new cache before it replaces the
// old one in one step, so a reader on any thread sees either, never a part.
class QXRCommand {
public:
    QXRCommand() = delete;

    // Empties the cache and builds every set in list order.
    static void rebuildCommandCache();
    // Builds one set's dictionary (empty plus aliases for an unknown name) and
    // stores it under that name, replacing an earlier one.
    static void buildCommandDictionary(std::string_view setName);

    // A snapshot that stays whole however often the cache is rebuilt.
    static std::shared_ptr<const CommandSetCache> commandSetCache();
    // None for a set that is not in the cache (also before the first rebuild).
    static std::optional<CommandDictionary> commandDictionary(std::string_view setName);
};
