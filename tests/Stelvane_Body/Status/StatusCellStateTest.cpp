/*
 * Checks the step that turns what is known of a camera into the texts and hidden flags of its row
 * on the status page. massStorage() and webcam() build the two basic inputs: one has a stored
 * record and a USB device, the other just a USB device in webcam mode. Tests change a few fields
 * of such a value, pass it to StatusCellState::of and compare the result. The helpers return fresh
 * values, so a change in one test does not reach another.
 */
#include "Stelvane_Body/Status/StatusCellState.h"

#include <gtest/gtest.h>

namespace {

using CellCamera = StatusCellState::Camera;

CellCamera massStorage() {
    CellCamera camera;
    CellCamera::Status status;
    status.modelName = "KV7488";
    status.modelFamily = "QXREMV";
    status.firmwareVersion = "1.0";
    status.userLabel = "Patrol 12";
    status.uid = "kv7488b1000123";
    status.hasWebcamCommand = true;
    status.settings = sDeviceParam{};
    status.settings->TEAMSYNC = 1;
    status.settings->TEAMSYNC_GROUP = 3;
    camera.status = status;
    camera.usb = CellCamera::USB{"QXR EMV", "KV7488B1000123", "QXREM_1000123"};
    return camera;
}

CellCamera webcam() {
    CellCamera camera;
    camera.webcamMode = true;
    camera.usb = CellCamera::USB{"QXR EMV", "QXR00008", "QXREM_08"};
    return camera;
}

TEST(StatusCellStateTest, EachStateShowsItsParts) {
    CellCamera locked = massStorage();
    locked.status->locked = true;
    CellCamera cardError = massStorage();
    cardError.cardError = true;
    struct Row {
        const char* name;
        CellCamera camera;
        bool statusHidden, cardErrorHidden, webcamLineHidden;
        std::optional<std::string> folderImage;
        bool editHidden, folderHidden, webcamButtonHidden;
    };
    // A card error hides the folder and webcam buttons yet keeps edit; a lock hides edit and
    // webcam yet keeps the folder button, with a lock picture. The webcam row has no folder image,
    // which stands for a state without a status part, so its last three flags are not compared.
    for (const Row& r : {Row{"mass storage", massStorage(), false, true, true, "folderIcon", false, false, false},
                         Row{"locked", locked, false, true, true, "lockIconStatus", true, false, true},
                         Row{"card error", cardError, false, false, true, "folderIcon", false, true, true},
                         Row{"webcam", webcam(), true, true, false, std::nullopt, false, false, true}}) {
        const StatusCellState state = StatusCellState::of(r.camera);
        EXPECT_EQ(state.statusHidden, r.statusHidden) << r.name;
        EXPECT_EQ(state.cardErrorHidden, r.cardErrorHidden) << r.name;
        EXPECT_EQ(state.webcamLineHidden, r.webcamLineHidden) << r.name;
        // Has to stop the test on a mismatch, because both optionals are dereferenced further
        // down.
        ASSERT_EQ(state.status.has_value(), r.folderImage.has_value()) << r.name;
        if (!state.status) continue;
        EXPECT_EQ(state.status->folderImage, *r.folderImage) << r.name;
        EXPECT_EQ(state.status->editHidden, r.editHidden) << r.name;
        EXPECT_EQ(state.status->folderHidden, r.folderHidden) << r.name;
        EXPECT_EQ(state.status->webcamButtonHidden, r.webcamButtonHidden) << r.name;
    }
}

TEST(StatusCellStateTest, TextsComeFromTheRecordElseFromTheUSBDevice) {
    const StatusCellState storage = StatusCellState::of(massStorage());
    EXPECT_EQ(storage.deviceName, "Patrol 12");
    EXPECT_EQ(storage.productName, "QXREMV");
    // The record's uid is raised to upper case and shown whole; the USB serial, cut to 12
    // characters, would read KV7488B10001.
    EXPECT_EQ(storage.uid, "KV7488B1000123");
    EXPECT_EQ(storage.webcamName, "QXR EMV");
    // With both a record and a USB device there are two entries, kept even when equal; webcam()
    // has no record and gives one.
    EXPECT_EQ(storage.pictureFamilies, (std::vector<std::string>{"QXREMV", "QXREMV"}));

    const StatusCellState camera = StatusCellState::of(webcam());
    EXPECT_EQ(camera.deviceName, "QXREM_08");
    // The USB product name "QXR EMV" loses its space here, while webcamName above keeps it.
    EXPECT_EQ(camera.productName, "QXREMV");
    EXPECT_EQ(camera.uid, "QXR00008") << "a short serial is shown whole";
    EXPECT_EQ(camera.pictureFamilies, std::vector<std::string>{"QXREMV"});

    CellCamera longSerial = webcam();
    longSerial.usb->serial = "QXR0000000012345";
    // Sixteen characters are cut to the first 12.
    EXPECT_EQ(StatusCellState::of(longSerial).uid, "QXR000000001");

    const StatusCellState none = StatusCellState::of(std::nullopt);
    EXPECT_EQ(none.deviceName, "");
    EXPECT_TRUE(none.pictureFamilies.empty());
    EXPECT_FALSE(none.status);
}

TEST(StatusCellStateTest, TeamSyncShowsTheGroupAndItsLeader) {
    struct Case {
        std::optional<std::int64_t> sync;  // absent: no settings
        std::int64_t group, leader;
        const char* family;
        const char* text;
        bool hidden;
    };
    // Missing settings or a TEAMSYNC of -1 hide the entry, while 0 shows it as OFF. With 1 the
    // group number appears, and "(Leader)" follows it if BLE_TRIGGER_HOST is 1 and the family is
    // not QXRHOV.
    for (const Case& c : {Case{{}, 3, 1, "QXREMV", "OFF", true}, Case{-1, 3, 1, "QXREMV", "OFF", true},
                          Case{0, 3, 1, "QXREMV", "OFF", false}, Case{1, 3, 1, "QXREMV", "3 (Leader)", false},
                          Case{1, 3, 1, "QXRHOV", "3", false}, Case{1, 3, -1, "QXREMV", "3", false},
                          Case{1, 3, 0, "QXREMV", "3", false}}) {
        CellCamera camera = massStorage();
        if (c.sync) {
            camera.status->settings->TEAMSYNC = *c.sync;
            camera.status->settings->TEAMSYNC_GROUP = c.group;
            camera.status->settings->BLE_TRIGGER_HOST = c.leader;
        } else {
            camera.status->settings.reset();
        }
        camera.status->modelFamily = c.family;
        const auto parts = StatusCellState::of(camera).status.value();
        EXPECT_EQ(parts.teamSyncText, c.text);
        EXPECT_EQ(parts.teamSyncHidden, c.hidden);
    }
}

TEST(StatusCellStateTest, AKV7426AboveFirmware13OffersWebcamModeWhateverItsSet) {
    struct Case {
        const char* model;
        const char* firmware;
        bool offers;
    };
    // The version is compared as a decimal number, so "1.10" means 1.1 and falls below 1.3. Text
    // that is not wholly a number, such as "x1.4", offers nothing.
    for (const Case& c : {Case{"KV7426", "1.4", true}, Case{"KV7426", "1.3", false}, Case{"KV7426", "1.10", false},
                          Case{"KV7426", "x1.4", false}, Case{"KV7428", "1.4", false}}) {
        EXPECT_EQ(StatusCellState::offersWebcamByFirmware(c.model, c.firmware), c.offers) << c.firmware;
    }
    CellCamera locked = massStorage();
    locked.status->modelName = "KV7426";
    locked.status->firmwareVersion = "1.4";
    // The command is switched off and a lock hides the button in the earlier table, so its
    // presence here comes from the firmware rule alone.
    locked.status->hasWebcamCommand = false;
    locked.status->locked = true;
    EXPECT_FALSE(StatusCellState::of(locked).status->webcamButtonHidden) << "also when locked";
}

TEST(StatusCellStateTest, TheLatestFirmwareHidesTheUpgrade) {
    CellCamera camera = massStorage();
    // massStorage() does not set isLatestFirmware, so this relies on the default counting as
    // latest.
    EXPECT_TRUE(StatusCellState::of(camera).status->upgradeHidden);
    camera.status->isLatestFirmware = false;
    EXPECT_FALSE(StatusCellState::of(camera).status->upgradeHidden);
    EXPECT_FALSE(StatusCellState::of(camera).status->firmwareIsLatest);
    // Webcam mode hides the upgrade even though the firmware is still marked as outdated.
    camera.webcamMode = true;
    EXPECT_TRUE(StatusCellState::of(camera).status->upgradeHidden);
}

}  // namespace
