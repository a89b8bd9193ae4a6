/*
 * Keeps one immutable map of command dictionaries and replaces it whole: a writer builds a new map
 * and swaps the shared pointer, while a reader goes on with whichever map it loaded. Where both
 * locks are needed, writerMutex is taken first and pointerMutex_ inside it, and that order has to
 * stay. Until rebuildCommandCache or buildCommandDictionary has run, lookups find nothing.
 */
#include "CameraProtocol/QXRCommand.h"

#include "CameraProtocol/QXRCommandSets.h"

#include <mutex>

namespace {

// The current cache behind a lock that is held only to copy or swap the
// pointer, never while a cache is built or read.
class CurrentCache {
public:
    std::shared_ptr<const CommandSetCache> load() const {
        std::lock_guard lock(pointerMutex_);
        return current_;
    }
    void store(std::shared_ptr<const CommandSetCache> cache) {
        std::lock_guard lock(pointerMutex_);
        // After the swap the parameter holds the old cache, so if this was its last owner its maps
        // are freed after the lock is released.
        current_.swap(cache);
    }
    // Writers copy, change and store one at a time, so no update is lost.
    std::mutex& writerMutex() { return writerMutex_; }

private:
    mutable std::mutex pointerMutex_;
    std::mutex writerMutex_;
    // Starts as an empty map rather than null, because buildCommandDictionary dereferences what
    // load returns.
    std::shared_ptr<const CommandSetCache> current_ = std::make_shared<const CommandSetCache>();
};

CurrentCache& cache() {
    static CurrentCache current;
    return current;
}

CommandDictionary dictionaryFor(std::string_view setName) {
    CommandDictionary dictionary;
    if (const QXRCommandSets::CommandSet* set = QXRCommandSets::find(setName))
        for (const QXRCommandSets::Entry& entry : set->entries()) dictionary.emplace(entry.name, entry.code);
    // Aliases come second and overwrite, so an alias wins over a set entry of the same name.
    for (const QXRCommandSets::Entry& alias : QXRCommandSets::aliasEntries(setName))
        dictionary.insert_or_assign(std::string(alias.name), alias.code);
    return dictionary;
}

}  // namespace

void QXRCommand::rebuildCommandCache() {
    auto rebuilt = std::make_shared<CommandSetCache>();
    for (const QXRCommandSets::CommandSet& set : QXRCommandSets::commandSets)
        rebuilt->insert_or_assign(std::string(set.name), dictionaryFor(set.name));
    // Taken only once all dictionaries are built; a set that buildCommandDictionary stored in the
    // meantime is replaced as well.
    std::lock_guard lock(cache().writerMutex());
    cache().store(std::move(rebuilt));
}

void QXRCommand::buildCommandDictionary(std::string_view setName) {
    std::lock_guard lock(cache().writerMutex());
    auto changed = std::make_shared<CommandSetCache>(*cache().load());
    changed->insert_or_assign(std::string(setName), dictionaryFor(setName));
    cache().store(std::move(changed));
}

std::shared_ptr<const CommandSetCache> QXRCommand::commandSetCache() {
    return cache().load();
}

std::optional<std::uint8_t> commandCode(const CommandDictionary& commands, std::string_view name) {
    const auto found = commands.find(name);
    if (found == commands.end()) return std::nullopt;
    return found->second;
}

std::optional<CommandDictionary> QXRCommand::commandDictionary(std::string_view setName) {
    const auto snapshot = cache().load();
    const auto found = snapshot->find(setName);
    if (found == snapshot->end()) return std::nullopt;
    return found->second;
}
