/*
 * Runs the whole settings page against simulated cameras and compares the widgets, the settings
 * held by the camera and the usage events. A test plugs in a profile, gathers its record and
 * enters it in the global registries, then shows the page, which fills itself from those
 * registries and selectedDeviceIndex. Choices are replayed through the widgets, and the main loop
 * runs until idle before results are read, so that queued work is finished. As the registries
 * outlive a test, TearDown empties them for the next one.
 */
#include "Stelvane_Body/Settings/SettingsViewController.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSComboBox.h"
#include "Platform/AppKit/NSPopUpButton.h"
#include "Platform/AppKit/NSTabView.h"
#include "Platform/AppKit/NSTableCellView.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Settings/ButtonCell.h"
#include "Stelvane_Body/Settings/PopUpButtonCell.h"
#include "Stelvane_Body/Settings/SettingsRowView.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "tests/fixtures/ProfiledCamera.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QFrame>
#include <QRadioButton>

namespace {

using Strings = std::vector<std::string>;

// The settings page over cameras of the simulated host, registered as the
// camera registration does after a gathering.
class SettingsPageTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        AssetCatalog::registerAssets();
    }
    void SetUp() override {
        QXRCommand::rebuildCommandCache();
        host.loadDriver();
        // Replaces the page's event sender with one that keeps each event as text. at() throws if
        // an event comes without an action or a label, so both are required even when empty.
        page->sendEvent = [this](const std::string& name, const std::map<std::string, std::string>& p) {
            events.push_back(name + " \"" + p.at("action") + "\" \"" + p.at("label") + "\"");
        };
    }
    // The page is hidden and queued work finished first, so that nothing pending runs while the
    // registries are being emptied. Tests also call this midway to imitate a removal: the page
    // object and the simulated cameras stay alive, only the registrations and the selection go.
    void TearDown() override {
        page->view()->hide();
        MainLoop::runUntilIdle();
        trDevice().change([](std::vector<TrDeviceEntry>& entries) { entries.clear(); });
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
        PlugInDeviceCnt().change([](int& count) { count = 0; });
        selectedDeviceIndex = -1;
    }

    // The reference stays valid when more cameras are added, because the vector holds pointers. It
    // ends when cameras is cleared.
    ProfiledCamera& plug(const std::string& profile) {
        cameras.push_back(std::make_unique<ProfiledCamera>(host, CameraProfile::named(profile)));
        return *cameras.back();
    }
    // Reads the camera into a new record and leaves the registries alone, so a test can change the
    // record or swap it in by itself.
    static std::shared_ptr<DiskDriver_Parameter> gather(const ProfiledCamera& camera) {
        bool success = false;
        auto record = Device_Info_Setting_Gather(camera.service(), success);
        EXPECT_TRUE(success);
        return record;
    }
    // The serial ties the device entry to its record, and the entry's number is its position, 0
    // for the first camera. selectedDeviceIndex is not touched: after a TearDown it is -1, which
    // the page corrects to 0 when it loads a camera.
    static void registerCamera(const std::string& serial, std::shared_ptr<DiskDriver_Parameter> record) {
        trDevice().change([&](std::vector<TrDeviceEntry>& entries) {
            entries.push_back({serial, "", static_cast<int>(entries.size())});
        });
        SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[serial] = std::move(record); });
        PlugInDeviceCnt().change([](int& count) { ++count; });
    }
    std::shared_ptr<DiskDriver_Parameter> plugAndRegister(const std::string& profile) {
        ProfiledCamera& camera = plug(profile);
        auto record = gather(camera);
        registerCamera(camera.firmware().profile().serial, record);
        return record;
    }
    // Registries and selectedDeviceIndex have to be set before this call, since the page fills
    // itself from them when shown. The fixed size keeps the saved screens comparable.
    void show() {
        page->view()->resize(760, 620);
        page->view()->show();
        MainLoop::runUntilIdle();
    }

    // A row's cell as a person finds it: the table's tab brought forward, the row scrolled into view.
    QWidget* cellAt(NSTableView* table, long column, long row) const {
        // Selects the tab whose view contains the table. Looking up a cell can therefore change
        // the selected tab, which matters to a test that checks the tab afterwards.
        const auto& tabs = page->tabView->tabViewItems();
        for (std::size_t tab = 0; tab < tabs.size(); ++tab)
            if (tabs[tab]->view()->isAncestorOf(table)) page->tabView->selectTabViewItemAtIndex(static_cast<long>(tab));
        table->scrollRowToVisible(row);
        return table->viewAtColumn(column, row);
    }
    // Walks column 1 and matches the identifier held by the pop-up widget itself, not the one in
    // the row data. Cells of another type fail the cast and are skipped. The result is null if no
    // row matches.
    PopUpButtonCell* popUp(NSTableView* table, const std::string& identifier) const {
        for (long row = 0; row < table->numberOfRows(); ++row)
            if (auto* cell = dynamic_cast<PopUpButtonCell*>(cellAt(table, 1, row)))
                if (cell->popUpButton->identifier() == identifier) return cell;
        return nullptr;
    }
    // A missing row gives "none", so a comparison fails with readable text instead of going
    // through a null pointer.
    std::string shown(NSTableView* table, const std::string& identifier) const {
        const PopUpButtonCell* cell = popUp(table, identifier);
        return cell ? cell->popUpButton->titleOfSelectedItem() : "none";
    }
    // As the user picks the option.
    void pick(NSTableView* table, const std::string& identifier, int index) {
        PopUpButtonCell* cell = popUp(table, identifier);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(cell, nullptr) << identifier;
        cell->popUpButton->setCurrentIndex(index);
        // Setting the index does not emit activated, so the signal follows by hand, after the
        // index, so that a handler reading the selection finds the new one.
        emit cell->popUpButton->activated(index);
        MainLoop::runUntilIdle();
    }
    // As the user picks the camera in the combo box.
    void choose(int item) {
        // The item is a position in the combo box, which differs from the registry index once a
        // record without a model name has been left out.
        page->deviceComboBox->setCurrentIndex(item);
        emit page->deviceComboBox->activated(item);
        MainLoop::runUntilIdle();
    }
    static Strings identifiers(const SettingsViewController::Rows& rows) {
        Strings found;
        for (const auto& row : rows) found.push_back(row.identifier());
        return found;
    }
    Strings titles(NSTableView* table) const {
        Strings found;
        for (long row = 0; row < table->numberOfRows(); ++row)
            if (auto* cell = dynamic_cast<NSTableCellView*>(cellAt(table, 0, row)))
                found.push_back(cell->textField()->text().toStdString());
        return found;
    }

    // Members are destroyed in reverse order, so the cameras go before the host they are plugged
    // into. Keep the host declared first.
    SimulatedHost host;
    std::vector<std::unique_ptr<ProfiledCamera>> cameras;
    std::shared_ptr<SettingsViewController> page = std::make_shared<SettingsViewController>();
    Strings events;
};

TEST_F(SettingsPageTest, AChangeOnThePageIsKeptByTheCameraAndShownAfterANewGathering) {
    plugAndRegister("KV7488");
    ProfiledCamera& camera = *cameras.back();
    show();
    EXPECT_EQ(page->deviceComboBox->stringValue(), "Patrol 12");
    EXPECT_EQ(shown(page->videoTableView, "QXR_RESOLUTION"), "1080P/30FPS");
    EXPECT_EQ(shown(page->videoTableView, "QXR_VIDEOLENGTH"), "5 " + LocalizedString::Str::text("mins"));

    // For this camera the position in the pop-up is also the raw value it stores: resolution goes
    // from 2 to 1, and video length 2 stands for 10 minutes.
    pick(page->videoTableView, "QXR_RESOLUTION", 1);
    pick(page->videoTableView, "QXR_VIDEOLENGTH", 2);
    EXPECT_EQ(events, (Strings{"Settings \"Resolution 1080P/60FPS\" \"KV7488\"",
                               "Settings \"Video Length Minutes_10\" \"KV7488\""}));
    EXPECT_EQ(camera.firmware().settings().setting(EnumSettings::RESOLUTION), 1);
    EXPECT_EQ(camera.firmware().settings().setting(EnumSettings::VIDEOLENGTH), 2);

    // A new gathering replaces the record; the page follows statusDidGet.
    auto fresh = gather(camera);
    EXPECT_EQ(fresh->DeviceParam->RESOLUTION, 1);
    SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[camera.firmware().profile().serial] = fresh; });
    NotificationCenter::defaultCenter().post(notification::statusDidGet);
    MainLoop::runUntilIdle();
    // Compares pointers, so the page has to have taken over the new record's object; equal values
    // in the old one would not pass.
    EXPECT_EQ(page->deviceParam, fresh->DeviceParam);
    EXPECT_EQ(shown(page->videoTableView, "QXR_RESOLUTION"), "1080P/60FPS");
    EXPECT_EQ(shown(page->videoTableView, "QXR_VIDEOLENGTH"), "10 " + LocalizedString::Str::text("mins"));
    page->tabView->selectTabViewItemAtIndex(1);
    saveScreen(*page->view(), "SettingsPage-KV7488-video");
}

TEST_F(SettingsPageTest, TheCurrentOptionSendsNothing) {
    plugAndRegister("KV7488");
    show();
    // The gathering has already exchanged commands with the camera, so the log is emptied to leave
    // only what follows.
    cameras.back()->firmware().clearExchanges();
    // Position 2 is 1080P/30FPS, which this camera already has. The pop-up still emits its signal,
    // so it is the page that has to notice that nothing changes. Reads would be accepted; only
    // writes fail the test.
    pick(page->videoTableView, "QXR_RESOLUTION", 2);
    EXPECT_TRUE(events.empty());
    for (const auto& exchange : cameras.back()->firmware().exchanges())
        EXPECT_NE(exchange.kind, VendorCommand::Kind::Write);
}

// A record without a model name gets no combo box item but keeps its place in the registry. Here
// the only item, at position 0, stands for registry index 1, so the page has to translate between
// the two instead of using one number for both.
TEST_F(SettingsPageTest, ASkippedRecordDoesNotShiftTheCameras) {
    auto unnamed = plugAndRegister("KV7434");
    changeFields(*unnamed, [](DiskDriver_Parameter& record) { record.ModelName.reset(); });
    plugAndRegister("KV7488");
    selectedDeviceIndex = 1;
    show();
    ASSERT_EQ(page->deviceComboBox->numberOfItems(), 1);
    EXPECT_EQ(page->deviceComboBox->stringValue(), "Patrol 12");
    EXPECT_EQ(page->curUID, "KV7488B1000123");
    EXPECT_EQ(selectedDeviceIndex, 1);

    // The camera without an item cannot be shown: the page is cleared.
    selectedDeviceIndex = 0;
    page->reloadSettingPage();
    MainLoop::runUntilIdle();
    EXPECT_TRUE(page->videoDataSource.empty());
    EXPECT_FALSE(page->deviceComboBox->isEnabled());
}

TEST_F(SettingsPageTest, ARecordWithoutAUniqueIdIsNotShownAndAddressesNoCamera) {
    auto record = plugAndRegister("KV7488");
    changeFields(*record, [](DiskDriver_Parameter& r) { r.UID = ""; });
    show();
    cameras.back()->firmware().clearExchanges();
    // The commands are put in by hand, so that the failure comes from the empty unique ID and not
    // from a missing dictionary. The record is not shown and offers no row to pick from, hence the
    // direct call of the delegate method.
    page->cmdDic = *QXRCommand::commandDictionary("KV7488Cmd_1");
    page->popUpButtonDidChange(0, "QXR_RESOLUTION", "1440P/30FPS");
    EXPECT_EQ(events, (Strings{"Settings_Failed \"Resolution 1440P/30FPS\" \"KV7488\""}));
    EXPECT_TRUE(cameras.back()->firmware().exchanges().empty());
    // The refused change asked for position 0; the record still holds 2, so a failed write leaves
    // it as it was.
    EXPECT_EQ(record->DeviceParam->RESOLUTION, 2);
}

TEST_F(SettingsPageTest, ARemovedCameraLeavesAnEmptyPage) {
    plugAndRegister("KV7488");
    show();
    ASSERT_FALSE(page->videoDataSource.empty());
    TearDown();  // the registries emptied, as the removal does
    // TearDown has hidden the page, so it is shown again to receive the notification while
    // visible, as when a camera is pulled out with the page open. TearDown runs once more after
    // the test and then finds the registries already empty.
    page->view()->show();
    NotificationCenter::defaultCenter().post(notification::statusDidGet);
    MainLoop::runUntilIdle();
    EXPECT_TRUE(page->videoDataSource.empty());
    EXPECT_EQ(page->videoTableView->numberOfRows(), 0);
    EXPECT_FALSE(page->deviceComboBox->isEnabled());
}

TEST_F(SettingsPageTest, NegativeAndTooLargeSelectionsAreCorrected) {
    plugAndRegister("KV7488");
    // With one camera 0 is the only valid index, so both the negative values and the one past the
    // end have to come back as 0.
    for (int index : {-5, -1, 3}) {
        selectedDeviceIndex = index;
        page->reloadSettingPage();
        MainLoop::runUntilIdle();
        EXPECT_EQ(selectedDeviceIndex, 0) << index;
    }
}

TEST_F(SettingsPageTest, WithoutACameraThePageIsEmptyAndNoTabCanBeChosen) {
    show();
    EXPECT_EQ(page->deviceComboBox->numberOfItems(), 0);
    EXPECT_FALSE(page->deviceComboBox->isEnabled());
    EXPECT_TRUE(page->HWKeyResetBox->isHidden());
    // Asks the page's delegate method directly, so the answer is checked without changing the
    // selected tab.
    EXPECT_FALSE(page->tabViewShouldSelectTabViewItem(*page->tabView, page->tabView->tabViewItems()[1].get()));
}

TEST_F(SettingsPageTest, TheHardwareKeyResetIsWrittenOnceAndShown) {
    plugAndRegister("KV7488");
    show();
    EXPECT_FALSE(page->HWKeyResetBox->isHidden());
    EXPECT_TRUE(page->HWKeyResetON->isChecked());
    // Qt emits clicked for a radio button that is already checked too, so a click alone must not
    // count as a change.
    page->HWKeyResetON->click();  // already on
    EXPECT_TRUE(events.empty());
    page->HWKeyResetOFF->click();
    MainLoop::runUntilIdle();
    EXPECT_EQ(events, (Strings{"Settings \"Reset Using Function Buttons DISABLE\" \"KV7488\""}));
    EXPECT_EQ(cameras.back()->firmware().settings().setting(EnumSettings::HWKEY_RESET), 0);
    EXPECT_TRUE(page->HWKeyResetOFF->isChecked());
}

TEST_F(SettingsPageTest, KV7429InTimeLapseModeRefusesTheVideoTab) {
    auto record = plugAndRegister("KV7429");
    // Changed before show, because the page takes the recording mode from the record while it
    // loads.
    changeFields(*record, [](DiskDriver_Parameter& r) { r.DeviceParam->TIME_LAPSE = 0x128FE04; });
    show();
    EXPECT_EQ(page->deviceTableViewHeightConstraint, 285);
    EXPECT_EQ(page->recordingModeHeightConstraint, 25);
    EXPECT_TRUE(page->recordingModeTimeLapse->isChecked());
    EXPECT_FALSE(page->tabViewShouldSelectTabViewItem(*page->tabView, page->tabView->tabViewItems()[1].get()));
    saveScreen(*page->view(), "SettingsPage-KV7429-time-lapse");
}

TEST_F(SettingsPageTest, AKV7429WithoutAScheduleRecordsNormally) {
    plugAndRegister("KV7429-time-lapse-unset");
    show();
    EXPECT_TRUE(page->recordingModeGeneral->isChecked());
    // Rows without an identifier appear as empty text. They take up row positions too, so their
    // places are part of the expected layout.
    EXPECT_EQ(identifiers(page->deviceDataSource),
              (Strings{"", "QXR_SYNCTIME", "QXR_POWER_MANAGEMENT", "", "QXR_STEALTH", "QXR_LIGHTFREQ", "",
                       "QXR_VOICE_RECORDING", "QXR_VOICE_SAMPLERATE"}));
    EXPECT_EQ(shown(page->deviceTableView, "QXR_POWER_MANAGEMENT"), "ON");
    EXPECT_EQ(identifiers(page->stampDataSource).back(), "QXR_WATERMARK");
    saveScreen(*page->view(), "SettingsPage-KV7429-no-schedule");
    // With normal recording the selection of the video tab holds, where time-lapse mode refuses
    // it.
    page->tabView->selectTabViewItemAtIndex(1);
    EXPECT_EQ(page->tabView->indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(shown(page->videoTableView, "QXR_RESOLUTION"), "720P/30FPS");
}

// A KV7454 without the auto mode switch counts its resolutions in the
// four-entry list; with image stabilisation on the page shows two of them.
TEST_F(SettingsPageTest, KV7454WithoutTheSwitchMapsTheShortResolutionListBothWays) {
    plugAndRegister("KV7454-1.0.0");
    CameraSettingsStore& camera = cameras.back()->firmware().settings();
    show();
    page->tabView->selectTabViewItemAtIndex(1);
    struct Step {
        const char* row;
        int pick;
        std::int64_t resolution, eis;  // what the camera then holds
        const char* shownResolution;
        const char* shownEIS;
    };
    // With stabilisation on, the two entries shown sit one below the camera's values: pick 1 is
    // stored as 2 and pick 0 as 1. The first step has no row and picks nothing; it checks the
    // state as plugged in. The last step turns stabilisation off, and the stored resolution 1 must
    // still read 1440P/30FPS, whatever list the pop-up then uses. Each step starts from the state
    // the one before it left, so their order matters.
    const Step steps[] = {
        {"", 0, 1, 1, "1440P/30FPS", "ON"},
        {"QXR_RESOLUTION", 1, 2, 1, "1080P/30FPS", "ON"},
        {"QXR_RESOLUTION", 0, 1, 1, "1440P/30FPS", "ON"},
        {"QXR_EIS", 0, 1, 0, "1440P/30FPS", "OFF"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.row) + " " + std::to_string(step.pick));
        if (*step.row) pick(page->videoTableView, step.row, step.pick);
        EXPECT_EQ(camera.setting(EnumSettings::RESOLUTION), step.resolution);
        EXPECT_EQ(camera.setting(EnumSettings::EIS), step.eis);
        EXPECT_EQ(shown(page->videoTableView, "QXR_RESOLUTION"), step.shownResolution);
        EXPECT_EQ(shown(page->videoTableView, "QXR_EIS"), step.shownEIS);
    }
    // Four steps but three events, since the first step picks nothing.
    EXPECT_EQ(events, (Strings{"Settings \"Resolution 1080P/30FPS\" \"KV7454\"",
                               "Settings \"Resolution 1440P/30FPS\" \"KV7454\"",
                               "Settings \"Image Stabilization DISABLE\" \"KV7454\""}));
    saveScreen(*page->view(), "SettingsPage-KV7454-1.0.0-video");
}

TEST_F(SettingsPageTest, TheHardwareKeyRadiosFollowTheLockOfEachCameraShown) {
    plugAndRegister("KV7454");  // encrypted and locked
    plugAndRegister("KV7488");  // not encrypted
    show();
    ASSERT_EQ(page->curUID, "KV7454S0005401");
    EXPECT_FALSE(page->HWKeyResetON->isEnabled());
    // Moves from the locked camera to the unencrypted one without a new page, so radios left
    // disabled by the first camera would show up here.
    choose(1);
    ASSERT_EQ(page->curUID, "KV7488B1000123");
    EXPECT_TRUE(page->lockBtn->isHidden());
    EXPECT_TRUE(page->HWKeyResetON->isEnabled());
    EXPECT_TRUE(page->HWKeyResetOFF->isEnabled());
}

TEST_F(SettingsPageTest, AKV7429InTimeLapseModeLoadedOnTheVideoTabMovesThePageToTheFirstTab) {
    // The KV7488 comes first because it allows the video tab. The KV7429 is then loaded with that
    // tab already open, where refusing a tab change is no help: the page has to move to the first
    // tab by itself.
    plugAndRegister("KV7488");
    plugAndRegister("KV7429");  // recording time-lapse
    show();
    page->tabView->selectTabViewItemAtIndex(1);
    ASSERT_EQ(page->tabView->indexOfSelectedTabViewItem(), 1);
    choose(1);
    ASSERT_TRUE(page->recordingModeTimeLapse->isChecked());
    EXPECT_EQ(page->tabView->indexOfSelectedTabViewItem(), 0);
}

// Four quite different cameras, for a person to look at.
TEST_F(SettingsPageTest, Screens) {
    struct Case {
        const char* profile;
        int tab;
    };
    for (const Case c : {Case{"KV7488", 0}, Case{"KV7454", 1}, Case{"QXRDU", 0}, Case{"QXREMV", 2}}) {
        // The whole loop shares one fixture object, so each round resets it by hand. The
        // registries are emptied first, then the old cameras are destroyed, which would otherwise
        // stay plugged in, and a new page is made. SetUp has to come after that, because the new
        // page has no event recorder yet. The last round is cleared by the normal TearDown.
        TearDown();
        cameras.clear();
        page = std::make_shared<SettingsViewController>();
        SetUp();
        plugAndRegister(c.profile);
        show();
        page->tabView->selectTabViewItemAtIndex(c.tab);
        saveScreen(*page->view(), std::string("SettingsPage-") + c.profile + "-tab" + std::to_string(c.tab));
    }
}

}  // namespace
