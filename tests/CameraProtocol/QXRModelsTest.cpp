/*
 * Checks how firmware text leads to a command set. versionNumber turns the text into one integer,
 * commandSetIndex uses it to pick a position in the model's list of thresholds, and commandSetName
 * with QXRCommandSets::find leads from there to the set itself. The threshold test walks that
 * whole path for each model in its table, and the last test covers the labels and file names
 * looked up by model.
 */
#include "CameraProtocol/QXRModels.h"

#include "CameraProtocol/QXRCommandSets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using QXRModels::commandSetIndex;
using QXRModels::versionNumber;

// The first three parts weigh 10000, 100 and 1, and missing ones count as 0: 1.13.0 gives 10000 +
// 1300 + 0 = 11300. A part may carry one sign, so 1.-2.3 gives 10000 - 200 + 3 = 9803. Text that
// cannot be read gives -1, as does a result beyond 64 bits.
TEST(QXRModels, VersionNumber) {
    struct Case {
        const char* text;
        std::int64_t number;
    };
    const Case cases[] = {
        {"1.4.00", 10400},
        {"1.13.0", 11300},
        {"1.10.01", 11001},
        {"1.2", 10200},
        {"3", 30000},
        {"1.0.3_I0919", 10003},   // the edition after the last "_" is cut
        {"1.0.3.7", 10003},       // three dots: the last part is cut
        {"1.2.3.4.5", 10203},     // one cut only; the fourth part weighs 0
        {"1.2.3.x.5", -1},        // ... but must still be a number
        {"1.0.3_A_B", -1},
        {"", -1},
        {"1..2", -1},
        {"1.2.", -1},
        {"V1.2.3", -1},
        {"1.2.3 ", -1},
        {"+1.2.3", 10203},
        {"1.-2.3", 9803},
        {"+-1.2.3", -1},
        {"-.1", -1},
        {"922337203685477.58.7", 9223372036854775807},
        {"922337203685477.58.8", -1},          // the sum overflows
        {"922337203685478", -1},               // the weighted part overflows
        {"0.0.99999999999999999999", -1},      // a part overflows
    };
    // The quotes make the empty text and the trailing space visible when a case fails.
    for (const Case& c : cases) EXPECT_EQ(versionNumber(c.text), c.number) << '"' << c.text << '"';
}

// The index is that of the last threshold not above the firmware's number. QXRDU 1.3.99 is 10399
// and just meets the third threshold, giving 2; KV7482 1.2.9 is 10209, between 10100 and 10300,
// giving 1. Index 0 is also the result for an unknown model, unreadable firmware or a number below
// the first threshold, so it does not prove a match.
TEST(QXRModels, CommandSetIndex) {
    struct Case {
        const char* model;
        const char* firmware;
        int index;
    };
    const Case cases[] = {
        {"QXRAL", "1.4.00", 1},
        {"QXRAL", "1.3.99", 0},
        {"QXRAL", "2.0.0", 4},
        {"QXRAL", "1.8.00.5", 4},
        {"QXRAL", "1.8.0.x.5", 4},  // cut once here, so versionNumber cuts the bad part off
        {"QXRDU", "1.3.99", 2},
        {"QXREMV", "1.0.00", 1},
        {"QXREMV", "1.10.00", 4},
        {"QXREMV", "1.10.01", 5},
        {"QXREMV", "1.13.0_I0823", 6},
        {"QXREMV", "0.9.0", 0},
        {"KV7429", "9.9.9", 0},
        {"KV7482", "1.2.9", 1},
        {"QXRAL", "garbage", 0},
        {"QXRAL", "-1.0.0", 0},
        {"QXRAL", "0.0.0", 0},
        {"qxral", "1.4.00", 0},
        {"QXRZZ", "1.4.00", 0},
        {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandSetIndex(c.model, c.firmware), c.index) << c.model << " " << c.firmware;
}

TEST(QXRModels, FirmwareThresholds) {
    struct Threshold {
        const char* text;
        std::int64_t number;
    };
    // A threshold's position in its list is the command set index, so inserting one shifts the
    // index of those after it. The numbers rise along each list.
    const std::map<std::string, std::vector<Threshold>> expected = {
        {"QXRAL", {{"0.0.01", 1}, {"1.4.00", 10400}, {"1.5.00", 10500}, {"1.7.00", 10700}, {"1.8.00", 10800}}},
        {"QXRDU", {{"0.0.01", 1}, {"1.2.00", 10200}, {"1.3.99", 10399}, {"1.6.01", 10601}}},
        {"QXRIS", {{"0.0.01", 1}, {"1.3.00", 10300}, {"1.4.01", 10401}, {"1.7.04", 10704}}},
        {"QXREMV",
         {{"0.0.01", 1}, {"1.0.00", 10000}, {"1.6.00", 10600}, {"1.7.00", 10700}, {"1.10.00", 11000},
          {"1.10.01", 11001}, {"1.13.0", 11300}}},
        {"QXRALW", {{"0.0.01", 1}, {"1.0.0", 10000}}},
        {"QXRKEV", {{"0.0.01", 1}, {"1.0.00", 10000}, {"1.1.00", 10100}, {"1.1.02", 10102}, {"1.3.0", 10300}}},
        {"KV7426", {{"0.0.01", 1}, {"1.0.00", 10000}}},
        {"KV7428", {{"0.0.01", 1}, {"1.0.00", 10000}}},
        {"KV7429", {{"0.0.01", 1}}},
        {"KV7482", {{"0.0.01", 1}, {"1.1.0", 10100}, {"1.3.0", 10300}}},
        {"KV7486", {{"0.0.01", 1}, {"1.0.2", 10002}}},
        {"KV7488", {{"0.0.01", 1}, {"1.0.0", 10000}}},
        {"KV7489", {{"0.0.01", 1}, {"1.0.0", 10000}}},
        {"KV7472", {{"0.0.01", 1}, {"1.1.0", 10100}}},
        {"KV7476", {{"0.0.01", 1}, {"1.0.2", 10002}}},
        {"KV7434", {{"0.0.01", 1}, {"1.0.0", 10000}}},
        {"KV7454", {{"0.0.01", 1}, {"1.0.1", 10001}}},
        {"KV7452", {{"0.0.01", 1}}},
    };
    // Catches a model that this table lacks; the loop alone would visit only the models listed
    // here.
    ASSERT_EQ(std::size(QXRModels::models), expected.size());
    for (const auto& [model, thresholds] : expected) {
        const auto actual = QXRModels::firmwareThresholdsByModel(model);
        // This check and the next must stop the test: the optional is dereferenced right after,
        // and the loop indexes actual by the expected size.
        ASSERT_TRUE(actual) << model;
        ASSERT_EQ(actual->size(), thresholds.size()) << model;
        for (std::size_t i = 0; i < thresholds.size(); ++i) {
            EXPECT_EQ((*actual)[i], thresholds[i].text) << model << " " << i;
            EXPECT_EQ(versionNumber((*actual)[i]), thresholds[i].number) << model << " " << i;
            // Each threshold chooses its own index, and the set it names exists,
            // except QXREMV's first: QXREMV firmware below 1.0.00 has no set.
            EXPECT_EQ(commandSetIndex(model, thresholds[i].text), static_cast<int>(i)) << model;
            const bool exists = QXRCommandSets::find(QXRModels::commandSetName(model, int(i))) != nullptr;
            EXPECT_EQ(exists, !(model == "QXREMV" && i == 0)) << model << " " << i;
        }
    }
    EXPECT_FALSE(QXRModels::firmwareThresholdsByModel("qxral"));
}

TEST(QXRModels, FirmwareFilesAndDefaultLabels) {
    const std::map<std::string, std::string> labels = {
        {"QXRAL", "Velmora_QXRAL"},  {"QXRALW", "Velmora_QXRAL"}, {"KV7426", "Velmora_QXRAL"},
        {"KV7428", "Velmora_QXRAL"}, {"KV7429", "Velmora_QXRAL"}, {"QXRDU", "Velmora_QXRDU"},
        {"QXRIS", "Velmora_QXRIS"},  {"QXREMV", "Velmora_QXREM"}, {"KV7482", "Velmora_QXREM"},
        {"KV7486", "Velmora_QXREM"}, {"KV7488", "Velmora_QXREM"}, {"KV7489", "Velmora_QXREM"},
        {"QXRKEV", "Velmora_QXRKE"}, {"KV7472", "Velmora_QXRKE"}, {"KV7476", "Velmora_QXRKE"},
        {"KV7434", "Velmora_QXRMO"}, {"KV7454", "Velmora_QXRHO"}, {"KV7452", "Velmora_QXRHO"},
    };
    for (const auto& [model, label] : labels) {
        EXPECT_EQ(QXRModels::defaultUserLabelByModel(model), label) << model;
        // Models may share a label, but the file name is built from the model's own name: KV7426
        // is labelled Velmora_QXRAL and still takes FWKV7426.bin.
        EXPECT_EQ(QXRModels::firmwareFileNameByModel(model), "FW" + model + ".bin") << model;
        EXPECT_EQ(QXRModels::extraFirmwareFileByModel(model),
                  model == "KV7452" ? std::optional<std::string_view>("QX51207B.bin") : std::nullopt)
            << model;
    }
    // Near misses: wrong case, a changed last letter and no text. Kv7452 differs only in case from
    // the one model here that has an extra file.
    for (const char* unknown : {"qxral", "Kv7452", "QXREMZ", ""}) {
        EXPECT_FALSE(QXRModels::defaultUserLabelByModel(unknown)) << unknown;
        EXPECT_FALSE(QXRModels::firmwareFileNameByModel(unknown)) << unknown;
        EXPECT_FALSE(QXRModels::extraFirmwareFileByModel(unknown)) << unknown;
    }
}

}  // namespace
