/*
 * Checks the cache of command dictionaries that QXRCommand builds from the command sets plus a few
 * alias names for each model. The expected dictionaries are computed here from the same sets and a
 * separate alias table, then compared with the cache whole, by chosen codes and by size. The cache
 * is shared by the whole process, so the fixture rebuilds it before each test. The last test reads
 * it from several threads during rebuilds, where a reader may see an older or a newer cache but
 * never a partial one.
 */
#include "CameraProtocol/QXRCommand.h"

#include "Platform/Foundation/Thread.h"
#include "CameraProtocol/QXRCommandSets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace {

using Aliases = std::map<std::string, int>;

// The alias entries each model's sets get, model by model.
const Aliases kAL = {{"QXR_FW_UPGRADE", 0x05}};
// 0x2B is also QXR_GET_PWDCHECK in these sets: setting and checking the password go out under one
// code.
const Aliases kDUandIS = {{"QXR_SET_PASSWORD", 0x2B}, {"QXR_FW_UPGRADE", 0x05}};
const Aliases kEMV = {{"QXR_IS_ENCRYPT", 0x82}, {"QXR_SET_PWDCHECK", 0x83}, {"QXR_FW_UPGRADE", 0x7F}};
const Aliases kKE = {{"QXR_IS_ENCRYPT", 0x64}, {"QXR_SET_PWDCHECK", 0x65}, {"QXR_FW_UPGRADE", 0x4D}};
const Aliases kALW = {{"QXR_FW_UPGRADE", 0x4D}};
// No QXR_FW_UPGRADE here, because the sets of these models already list that command themselves,
// at 0x4D.
const Aliases kEncryptOnly = {{"QXR_IS_ENCRYPT", 0x64}, {"QXR_SET_PWDCHECK", 0x65}};

const std::map<std::string, const Aliases*> kAliasesByModel = {
    {"QXRAL", &kAL},      {"QXRDU", &kDUandIS},      {"QXRIS", &kDUandIS},      {"QXREMV", &kEMV},
    {"QXRKEV", &kKE},     {"KV7472", &kKE},          {"KV7476", &kKE},          {"KV7434", &kKE},
    {"QXRALW", &kALW},    {"KV7426", &kALW},         {"KV7428", &kALW},         {"KV7429", &kALW},
    {"KV7482", &kEncryptOnly}, {"KV7486", &kEncryptOnly}, {"KV7488", &kEncryptOnly},
    {"KV7489", &kEncryptOnly}, {"KV7454", &kEncryptOnly}, {"KV7452", &kEncryptOnly},
};

// "KV7429Cmd_0" gives "KV7429". Without "Cmd_" in the name, find() returns npos and the whole name
// is kept.
std::string modelOf(std::string_view setName) {
    return std::string(setName.substr(0, setName.find("Cmd_")));
}

// The dictionary a set must have in the cache: its entries, then its aliases.
CommandDictionary expectedDictionary(const QXRCommandSets::CommandSet& set) {
    CommandDictionary expected;
    for (const auto& e : set.entries()) expected.emplace(e.name, e.code);
    // Aliases go in last and overwrite, so an alias wins over an entry of the same name. A model
    // missing from kAliasesByModel makes at() throw, so a new model needs a row there.
    for (const auto& [name, code] : *kAliasesByModel.at(modelOf(set.name)))
        expected.insert_or_assign(name, static_cast<std::uint8_t>(code));
    return expected;
}

class QXRCommandCache : public testing::Test {
protected:
    // Undoes what an earlier test left behind, such as the extra QXREMVCmd_0 dictionary added
    // below.
    void SetUp() override { QXRCommand::rebuildCommandCache(); }
};

TEST_F(QXRCommandCache, HoldsEverySetWithItsAliases) {
    const auto cache = QXRCommand::commandSetCache();
    ASSERT_EQ(cache->size(), 49u);
    for (const auto& set : QXRCommandSets::commandSets) {
        const auto found = cache->find(set.name);
        ASSERT_NE(found, cache->end()) << set.name;
        EXPECT_EQ(found->second, expectedDictionary(set)) << set.name;
    }
}

TEST_F(QXRCommandCache, AliasesShareCodesWithCommandsOrBringTheirOwn) {
    struct Case {
        const char* set;
        std::size_t entries;
        std::vector<std::pair<const char*, int>> codes;  // -1: absent
    };
    // Each size is the set's own entries plus its aliases: QXRKEVCmd_0 has 37 and 3, so 40. Two
    // names may share a code, as QXR_IS_ENCRYPT and QXR_LOCKABLE do at 0x64, because the
    // dictionary is keyed by name.
    const Case cases[] = {
        {"QXRKEVCmd_0", 40, {{"QXR_IS_ENCRYPT", 0x64}, {"QXR_LOCKABLE", 0x64}, {"QXR_SET_PWDCHECK", 0x65}}},
        {"QXRALWCmd_0", 29, {{"QXR_FW_UPGRADE", 0x4D}, {"QXR_REBOOT", 0x49}}},
        {"KV7482Cmd_0", 45, {{"QXR_FW_UPGRADE", 0x4D}, {"QXR_IS_ENCRYPT", 0x64}}},
        {"QXRALCmd_0", 6, {{"QXR_FW_UPGRADE", 0x05}, {"QXR_REBOOT", 0x05}, {"QXR_MODEL", -1}, {"QXR_UID", -1}}},
        {"KV7429Cmd_0", 42, {{"QXR_FW_UPGRADE", 0x4D}, {"QXR_REBOOT", 0x4D}, {"QXR_IS_ENCRYPT", -1}}},
        {"QXRDUCmd_0", 33, {{"QXR_SET_PASSWORD", 0x2B}, {"QXR_GET_PWDCHECK", 0x2B}}},
        {"QXREMVCmd_1", 47, {{"QXR_IS_ENCRYPT", 0x82}, {"QXR_LOCKABLE", -1}, {"QXR_FW_UPGRADE", 0x7F}}},
        {"QXRALCmd_2", 37, {{"QXR_SET_PWDCHECK", -1}, {"GET_SET_PWDCHECK", 0x33}}},
    };
    for (const Case& c : cases) {
        const auto dictionary = QXRCommand::commandDictionary(c.set);
        ASSERT_TRUE(dictionary) << c.set;
        EXPECT_EQ(dictionary->size(), c.entries) << c.set;
        for (const auto& [name, code] : c.codes) {
            const auto found = dictionary->find(name);
            const int actual = found == dictionary->end() ? -1 : found->second;
            EXPECT_EQ(actual, code) << c.set << " " << name;
        }
    }
}

TEST_F(QXRCommandCache, LooksUpExactly) {
    EXPECT_FALSE(QXRCommand::commandDictionary("QXREMVCmd_0"));
    EXPECT_FALSE(QXRCommand::commandDictionary("qxralcmd_1"));
    EXPECT_FALSE(QXRCommand::commandDictionary("QXRZZCmd_0"));
    const auto dictionary = QXRCommand::commandDictionary("QXRALCmd_1");
    ASSERT_TRUE(dictionary);
    EXPECT_FALSE(dictionary->contains("qxr_status"));
    EXPECT_EQ(dictionary->at("QXR_FWVersion_Old"), 0x04);
    EXPECT_EQ(dictionary->at("QXR_FWVERSION"), 0x35);
}

TEST_F(QXRCommandCache, RebuildEmptiesAndGivesTheSameDictionariesAgain) {
    const auto before = QXRCommand::commandSetCache();
    QXRCommand::buildCommandDictionary("QXREMVCmd_0");  // no such set: its aliases only
    EXPECT_EQ(QXRCommand::commandDictionary("QXREMVCmd_0"), CommandDictionary(kEMV.begin(), kEMV.end()));
    QXRCommand::rebuildCommandCache();
    const auto after = QXRCommand::commandSetCache();
    EXPECT_FALSE(after->contains("QXREMVCmd_0"));
    EXPECT_EQ(*after, *before);
    EXPECT_EQ(before->size(), 49u);  // a reader's snapshot outlives the rebuild whole
}

TEST_F(QXRCommandCache, ReadersRacingRebuildsSeeOnlyWholeCaches) {
    // Worked out before any thread starts and only read afterwards, so the readers can share it
    // without a lock.
    std::map<std::string, std::size_t> sizes;
    for (const auto& set : QXRCommandSets::commandSets) sizes[std::string(set.name)] = expectedDictionary(set).size();

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::vector<std::unique_ptr<Thread>> readers;
    for (int i = 0; i < 4; ++i)
        readers.push_back(std::make_unique<Thread>([&] {
            // Readers go on until the writer is done and at least 100 reads have been made in
            // total, so a writer that finishes early can't leave the test with nothing observed.
            while (!done.load() || reads.load() < 100) {
                const auto cache = QXRCommand::commandSetCache();
                bool whole = cache->size() == sizes.size();
                for (const auto& [name, dictionary] : *cache) whole = whole && dictionary.size() == sizes.at(name);
                // A separate lookup that may already see a newer cache than the snapshot above, so
                // it is judged on its own.
                const auto one = QXRCommand::commandDictionary("KV7434Cmd_1");
                whole = whole && one && one->size() == sizes.at("KV7434Cmd_1");
                if (!whole) ++torn;
                ++reads;
            }
        }));
    Thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            QXRCommand::rebuildCommandCache();
            // Replacing a single dictionary is raced as well as the full rebuild; the result has
            // the same size, so readers need no second expectation.
            QXRCommand::buildCommandDictionary("KV7434Cmd_1");
        }
        done = true;
    });
    // The writer has to finish first, since the readers loop until it sets done.
    writer.join();
    readers.clear();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(reads.load(), 100);
}

}  // namespace
