#include "Simulator/FirmwareGenerations.h"

#include "CameraProtocol/QXRCommandSets.h"
#include "CameraProtocol/QXRModels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FirmwareGenerations, ASetStartsAtItsFirstFirmwareAndHoldsUntilTheNext) {
    const struct {
        const char* model;
        const char* firmware;
        const char* set;  // "": the camera speaks none
    } cases[] = {
        {"QXRAL", "1.3.99", "QXRALCmd_0"},
        {"QXRAL", "1.4.00", "QXRALCmd_1"},
        {"QXRAL", "1.4.0", "QXRALCmd_1"},   // "00" and "0" are one part
        {"QXRAL", "9.0.0", "QXRALCmd_4"},
        {"QXREMV", "1.10.00", "QXREMVCmd_4"},
        {"QXREMV", "1.10.01", "QXREMVCmd_5"},
        {"QXREMV", "1.9.99", "QXREMVCmd_3"},  // parts compare as numbers, not texts
        {"QXREMV", "0.9.0", ""},             // older than its first set
        {"KV7488", "1.0", "KV7488Cmd_1"},    // a missing part is 0
        {"KV7488", "1.0.3_I0919", "KV7488Cmd_1"},
        {"KV7488", "garbage", "KV7488Cmd_0"},
        {"KV7429", "3.0.0", "KV7429Cmd_0"},
        {"KV9999", "1.0.0", ""},
        {"kv7488", "1.0.0", ""},             // model names match exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareGenerations::commandSetOf(c.model, c.firmware), c.set) << c.model << " " << c.firmware;
}

// The camera and the host each have their rule; they must meet on every
// generation's first firmware and the one just before it.
TEST(FirmwareGenerations, EveryGenerationMeetsTheSetTheHostChooses) {
    for (const QXRModels::Model& model : QXRModels::models) {
        const auto thresholds = QXRModels::firmwareThresholdsByModel(model.name);
        ASSERT_TRUE(thresholds) << model.name;
        for (std::string_view threshold : *thresholds) {
            const std::int64_t number = QXRModels::versionNumber(threshold);
            for (std::int64_t version : {number - 1, number}) {
                const std::string firmware = std::to_string(version / 10000) + "." +
                                             std::to_string(version / 100 % 100) + "." + std::to_string(version % 100);
                const std::string host =
                    QXRModels::commandSetName(model.name, QXRModels::commandSetIndex(model.name, firmware));
                const std::string camera = FirmwareGenerations::commandSetOf(model.name, firmware);
                if (QXRCommandSets::find(host)) EXPECT_EQ(camera, host) << model.name << " " << firmware;
                else EXPECT_EQ(camera, "") << model.name << " " << firmware;
            }
        }
    }
}

}  // namespace
