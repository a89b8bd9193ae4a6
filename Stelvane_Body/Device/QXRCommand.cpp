/*
 * Keeps the command codes of each camera command set in a process-wide cache that is replaced,
 * never edited. Both writers build a new map and swap it in under one mutex, while readers load
 * the current pointer without that mutex and keep a consistent snapshot. A lookup finds nothing
 * until one of the writers has run.
 */
#include "Stelvane_Body/Device/QXRCommand.h"

#include "Stelvane_Body/Device/QXRCommandSets.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<std::shared_ptr<const CommandSetCache>>& cache() {
    static std::atomic<std::shared_ptr<const CommandSetCache>> current{std::make_shared<const CommandSetCache>()};
    return current;
}

// Writers copy, change and swap; one at a time, so no update is lost.
std::mutex& writerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Aliases go in last and replace an entry of the same name, whereas among the set's own entries
// the first of a duplicate name stays. An unknown set yields just its aliases, possibly none.
CommandDictionary dictionaryFor(std::string_view setName) {
    CommandDictionary dictionary;
    if (const QXRCommandSets::CommandSet* set = QXRCommandSets::find(setName))
        for (const QXRCommandSets::Entry& entry : set->entries()) dictionary.emplace(entry.name, entry.code);
    for (const QXRCommandSets::Entry& alias : QXRCommandSets::aliasEntries(setName))
        dictionary.insert_or_assign(std::string(alias.name), alias.code);
    return dictionary;
}

}  // namespace

void QXRCommand::rebuildCommandCache() {
    auto rebuilt = std::make_shared<CommandSetCache>();
    for (const QXRCommandSets::CommandSet& set : QXRCommandSets::commandSets)
        rebuilt->insert_or_assign(std::string(set.name), dictionaryFor(set.name));
    // Without the lock, a buildCommandDictionary that had already copied the old map could store
    // it over this one.
    std::lock_guard lock(writerMutex());
    cache().store(std::move(rebuilt));
}

void QXRCommand::buildCommandDictionary(std::string_view setName) {
    std::lock_guard lock(writerMutex());
    auto changed = std::make_shared<CommandSetCache>(*cache().load());
    changed->insert_or_assign(std::string(setName), dictionaryFor(setName));
    cache().store(std::move(changed));
}

std::shared_ptr<const CommandSetCache> QXRCommand::commandSetCache() {
    return cache().load();
}

std::optional<CommandDictionary> QXRCommand::commandDictionary(std::string_view setName) {
    const auto snapshot = cache().load();
    const auto found = snapshot->find(setName);
    if (found == snapshot->end()) return std::nullopt;
    return found->second;
}
