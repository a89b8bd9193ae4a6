/*
 * Pins the starting values of the camera records, how a USB device's display name is cut from its
 * product name and serial, and how a QXRModel finds its record. Records live in the shared
 * SNBSD2DevicePar map under string keys, and a model looks up its own serial there, so a test must
 * register the record first and take it out afterwards.
 */
#include "Stelvane_Body/Device/DiskDriver_Parameter.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Device/USBDevice.h"
#include "Stelvane_Body/Device/sDeviceParam.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraRecords, FreshRecordsHoldTheirInitialValues) {
    const sDeviceParam settings;
    const auto& fields = sDeviceParam::fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(settings.*fields[i], -1);
        // Each pair of entries is compared, so a member listed twice in fields is caught.
        for (std::size_t j = i + 1; j < fields.size(); ++j) EXPECT_NE(fields[i], fields[j]) << i << " " << j;
    }
    // The order of fields matters as well: the gathering tests index it with the numeric value of
    // an EnumSettings case.
    EXPECT_EQ(sDeviceParam::fields.front(), &sDeviceParam::RESOLUTION);
    EXPECT_EQ(sDeviceParam::fields.back(), &sDeviceParam::TIME_LAPSE);

    const DiskDriver_Parameter record;
    EXPECT_EQ(record.cut, 0);
    EXPECT_FALSE(record.isSDCardError);
    EXPECT_FALSE(record.isOldFirmware);
    EXPECT_EQ(record.clusterSize, 0u);
    EXPECT_EQ(record.passwordErrorCnt, 0);
    EXPECT_FALSE(record.isSupportRussian || record.isCustomizedFirmware || record.isUserLabelUnicode);
    EXPECT_FALSE(record.DeviceParam);
    // Absent differs from empty here: these texts have no value until one is assigned.
    for (const auto* text : {&record.diskLetter, &record.diskControllerName, &record.diskControllerPort,
                             &record.diskPhysicalDrive, &record.diskInstanceID, &record.ModelName, &record.UID,
                             &record.FWVersion, &record.UserLabel, &record.DeviceInfo_Name})
        EXPECT_FALSE(text->has_value());
    for (const auto* flag : {&record.isDeviceEncryption, &record.isReady, &record.isLockStatus,
                             &record.isNeedBackup, &record.isFormatBlock, &record.isFWUpgradeBlock})
        EXPECT_FALSE(flag->has_value());
    EXPECT_FALSE(record.DeviceActCmd || record.Usb_Insert_RetryCnt || record.FWVersionNumber);

    const QXRModel model("QWERTY203958471");
    EXPECT_EQ(model.mountPoint, "");
    EXPECT_FALSE(model.isWebcamMode || model.isModeChanging || model.usbInfo || model.statusInfo);
    EXPECT_FALSE(model.isSDCardError());
    EXPECT_FALSE(model.parameters());
}

TEST(CameraRecords, DisplayNameTakesNameAndSerialParts) {
    struct Case {
        std::string name;
        std::optional<std::string> serial;
        std::string expected;
    };
    // Spaces are dropped and five characters of the name kept: Body Cam becomes BodyCam, then
    // BodyC. The serial loses its first six characters and gives up to six more: QWERTY203958471
    // leaves 203958471, then 203958; QWE leaves nothing. Without a serial the whole result is
    // empty. In the last case the e and its combining accent count as one character.
    const Case cases[] = {
        {"Body Cam", "QWERTY203958471", "BodyC_203958"},
        {"Body Cam", std::nullopt, ""},
        {"Body Cam", "QWERTY2039", "BodyC_2039"},
        {"Body Cam", "QWE", "BodyC_"},
        {"QXR", "QWERTY203958471", "QXR_203958"},
        {" B o d y  C a m", "QWERTY203958471", "BodyC_203958"},
        {"Cäme\xCC\x81ra", "QWERTY2\xC3\xA9" "3958471", "Cäme\xCC\x81r_2\xC3\xA9" "3958"},
    };
    for (const auto& c : cases) {
        const USBDevice device(7, 0x1234, 0x5001, c.name, 0x14100000, std::nullopt, c.serial, std::nullopt);
        EXPECT_EQ(device.displayName(), c.expected) << c.name;
    }
}

// A camera's record in SNBSD2DevicePar for the length of one test.
class RegisteredRecord : public testing::Test {
protected:
    void registerAs(const std::string& key) {
        // Remembered so that TearDown removes just these entries and leaves others in the shared
        // map alone.
        keys.push_back(key);
        SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[key] = record; });
    }
    void TearDown() override {
        SNBSD2DevicePar().change([&](DeviceParameterMap& records) {
            for (const auto& key : keys) records.erase(key);
        });
    }

    std::shared_ptr<DiskDriver_Parameter> record = std::make_shared<DiskDriver_Parameter>();
    std::vector<std::string> keys;
};

TEST_F(RegisteredRecord, ModelFindsItsRecordUnderItsSerialOnly) {
    record->isSDCardError = true;
    registerAs("SN12");
    // A key that only begins with the serial does not match, so the model finds no record and
    // reports no card error, though the record has one.
    registerAs("966110000000100disk4");

    EXPECT_EQ(QXRModel("SN12").parameters(), record);
    EXPECT_TRUE(QXRModel("SN12").isSDCardError());
    EXPECT_FALSE(QXRModel("SN1").parameters());
    EXPECT_FALSE(QXRModel("966110000000100").parameters());
    EXPECT_FALSE(QXRModel("966110000000100").isSDCardError());
}

}  // namespace
