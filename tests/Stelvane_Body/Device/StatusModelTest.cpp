#include "Stelvane_Body/Device/StatusModel.h"

#include "Platform/AppKit/NSImage.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRCommand.h"
#include "Stelvane_Body/Device/QXRModels.h"

#include <gtest/gtest.h>

namespace {

// Registered cameras with the command-set cache built.
class StatusModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { QXRCommand::rebuildCommandCache(); }
    void TearDown() override {
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
    }

    static std::shared_ptr<DiskDriver_Parameter> registerCamera(const std::string& key,
                                                                std::optional<std::string> model, int cut = 0,
                                                                std::optional<std::string> firmware = {}) {
        auto record = std::make_shared<DiskDriver_Parameter>();
        record->ModelName = std::move(model);
        record->cut = cut;
        record->FWVersion = std::move(firmware);
        SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[key] = record; });
        return record;
    }
    // A camera of the model on the command set of its firmware 1.0.0.
    static StatusModel statusOf(const std::string& model, std::optional<std::string> firmware = {}) {
        registerCamera("SN", model, QXRModels::commandSetIndex(model, "1.0.0"), std::move(firmware));
        return StatusModel::init("SN").value();
    }
};

TEST_F(StatusModelTest, InitNeedsARecordWithAModelWhoseCommandSetIsCached) {
    registerCamera("NOMODEL", std::nullopt);
    registerCamera("NOSET", "QXREMV", 0);  // QXREMVCmd_0 does not exist
    registerCamera("UNKNOWN", "QXREMZ", 0);
    auto record = registerCamera("GOOD", "KV7434", 1);

    EXPECT_FALSE(StatusModel::init("MISSING"));
    EXPECT_FALSE(StatusModel::init("NOMODEL"));
    EXPECT_FALSE(StatusModel::init("NOSET"));
    EXPECT_FALSE(StatusModel::init("UNKNOWN"));
    auto status = StatusModel::init("GOOD");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->parameters(), record);
    EXPECT_EQ(status->commands(), QXRCommand::commandDictionary("KV7434Cmd_1"));
}

TEST_F(StatusModelTest, FamilyAndPictureFollowTheModelTables) {
    const std::pair<const char*, const char*> families[] = {
        {"QXRAL", "QXRALV"},  {"QXRALW", "QXRALW"}, {"KV7426", "QXRALW"}, {"KV7428", "QXRALX"},
        {"KV7429", "QXRALY"}, {"QXRDU", "QXRDUV"},  {"QXRIS", "QXRISV"},  {"QXREMV", "QXREMV"},
        {"KV7489", "QXREMV"}, {"QXRKEV", "QXRKEV"}, {"KV7476", "QXRKEV"}, {"KV7434", "QXRMOV"},
        {"KV7454", "QXRHOV"}, {"KV7452", "QXRHOV"},
    };
    for (auto [model, family] : families) {
        auto status = statusOf(model);
        EXPECT_EQ(status.modelFamily(), family) << model;
        EXPECT_EQ(currentModelName(), model);
    }
    // The record is shared: what changes in place is seen through the model.
    auto status = statusOf("KV7434");
    for (const char* other : {"QXREMZ", "", "kv7434"}) {
        changeFields(*status.parameters(), [&](auto& r) { r.ModelName = other; });
        EXPECT_EQ(status.modelFamily(), "Not Support") << other;
    }
    changeFields(*status.parameters(), [](auto& r) { r.ModelName.reset(); });
    EXPECT_EQ(status.modelName(), "");

    for (const char* asset : {"img_Status_QXRAL", "img_Status_QXRDU", "img_Status_QXREM", "img_Status_QXRIS",
                              "img_Status_QXRKE", "img_Status_QXRHO"})
        NSImage::registerImageNamed(asset, std::make_shared<NSImage>(QSizeF(4, 4), [](QPainter&, const QRectF&) {}));
    const std::pair<const char*, const char*> pictures[] = {
        {"QXRALV", "img_Status_QXRAL"}, {"QXRALY", "img_Status_QXRAL"}, {"QXRDUV", "img_Status_QXRDU"},
        {"QXREMV", "img_Status_QXREM"}, {"QXRISV", "img_Status_QXRIS"}, {"QXRKEV", "img_Status_QXRKE"},
        {"QXRHOV", "img_Status_QXRHO"},
    };
    for (auto [family, asset] : pictures) {
        auto image = statusProductImage(family);
        ASSERT_TRUE(image) << family;
        EXPECT_EQ(image->name(), asset);
    }
    EXPECT_FALSE(statusProductImage("Not Support"));
    EXPECT_FALSE(statusProductImage("QXRMOV"));  // its asset is missing here
}

}  // namespace
