/*
 * Drives the editor of a camera's label, team sync group and leader role through its controls and
 * records what it hands to its delegate. Each test puts a camera record into the shared registry,
 * opens the editor on it modally, types, chooses or clicks, and then compares the recorded calls
 * and the window's state. The editor and the delegate see the same record, so a write that the
 * delegate keeps can change what the editor sends next. The fixture closes the windows and empties
 * the registry after each test.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSComboBox.h"
#include "Platform/AppKit/NSTextField.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Status/EditViewController.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

#include <optional>
#include <vector>

namespace {

// A camera as the registry holds it.
struct Camera {
    std::string model;
    int cut;
    std::optional<std::string> label;
    // In the cases below, -1 stands for a setting the camera does not have; 0 means that it has
    // the setting and it is off.
    struct TeamSync {
        std::int64_t teamSync, group, leader;
    };
    // Without a value the record gets no DeviceParam at all, which differs from one whose fields
    // are -1.
    std::optional<TeamSync> settings;
};

// What the editor handed over, in order, as "label <text>", "group <n>", "leader <0|1>".
// Like the page, it keeps a group write in the record; switching team sync off resets the leader.
class RecordingDelegate : public EditViewControllerDelegate {
public:
    void didChangeUserLabel(const StatusModel&, const std::string& label) override { calls.push_back("label " + label); }
    void didChangeTeamSyncGroup(const StatusModel& camera, int group) override {
        calls.push_back("group " + std::to_string(group));
        // With keepsWrites off, the call is noted but the record stays as it was, so the editor
        // still finds the old leader in it.
        if (!keepsWrites) return;
        changeFields(*camera.parameters(), [&](DiskDriver_Parameter& r) {
            r.DeviceParam->TEAMSYNC_GROUP = group;
            // A leader of -1 is left alone, so that a camera without the setting does not appear
            // to gain it.
            if (group == 0 && r.DeviceParam->BLE_TRIGGER_HOST != -1) r.DeviceParam->BLE_TRIGGER_HOST = 0;
        });
    }
    void didChangeLeader(const StatusModel&, bool leader) override {
        calls.push_back(std::string("leader ") + (leader ? "1" : "0"));
    }

    bool keepsWrites = true;
    std::vector<std::string> calls;
};

class EditViewControllerTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        AssetCatalog::registerAssets();
        QXRCommand::rebuildCommandCache();
    }
    ~EditViewControllerTest() override {
        // Walks a copy of the window list, because closing a window may change the list itself.
        for (const auto& window : std::vector(NSApplication::shared().windows())) window->close();
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
        // Lets work queued by the closing windows finish before the next test starts.
        MainLoop::runUntilIdle();
    }

    // The editor of the camera, presented as the status page presents it.
    std::shared_ptr<EditViewController> open(const Camera& camera) {
        auto record = std::make_shared<DiskDriver_Parameter>();
        record->ModelName = camera.model;
        record->cut = camera.cut;
        record->UserLabel = camera.label;
        if (camera.settings) {
            record->DeviceParam = std::make_shared<sDeviceParam>();
            record->DeviceParam->TEAMSYNC = camera.settings->teamSync;
            record->DeviceParam->TEAMSYNC_GROUP = camera.settings->group;
            record->DeviceParam->BLE_TRIGGER_HOST = camera.settings->leader;
        }
        // The counter gives each editor a key of its own, so cases in one loop do not overwrite
        // each other's records.
        const std::string key = "EDITED" + std::to_string(++opened);
        // The record must be registered first, because the model on the next line is made from the
        // key alone.
        SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[key] = record; });
        auto editor = std::make_shared<EditViewController>(StatusModel::init(key).value());
        editor->delegate = delegate;
        presenter->presentViewControllerAsModalWindow(editor);
        return editor;
    }
    // Replaces the field's text as a person typing or pasting does.
    static void type(EditViewController& editor, const std::string& text) {
        NSTextField& field = *editor.deviceNameLabel;
        // With everything selected, the key event replaces the old text instead of adding to it.
        field.selectAll();
        // A key event with empty text would delete nothing, so an empty string is sent as
        // Backspace, which removes the selection. Other text arrives in one event, as a paste
        // would.
        QKeyEvent key(QEvent::KeyPress, text.empty() ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                      QString::fromStdString(text));
        QCoreApplication::sendEvent(&field, &key);
    }
    // Picks an item of the combo box as a person does.
    static void choose(EditViewController& editor, int group) {
        // Item indexes equal group numbers, with 0 for off. Setting the index in code does not
        // emit activated(), which Qt keeps for a user's choice, so the signal is emitted by hand.
        editor.teamSyncComboBox->setCurrentIndex(group);
        emit editor.teamSyncComboBox->activated(group);
    }
    static bool isOpen(const EditViewController& editor) { return editor.window() && editor.window()->isVisible(); }

    std::shared_ptr<NSViewController> presenter = std::make_shared<NSViewController>();
    // Editors opened in one test share this delegate, so its calls add up across cases until they
    // are cleared.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    int opened = 0;
};

TEST_F(EditViewControllerTest, TheLabelIsCheckedAsItIsTyped) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    const std::string grin = "\xf0\x9f\x98\x80";
    struct Case {
        Camera camera;
        std::string typed;
        std::string kept;
        bool accepted;
    };
    // The limit depends on model and cut: the 26 letters are shortened to 20, 25 or 7. Shortening
    // alone is no refusal, whereas an empty label, a space, a tab or an emoji is. In the last
    // case, 24 letters and the emoji make 25 characters, so the emoji counts as one despite its
    // four bytes and the "x" is dropped.
    const Case cases[] = {
        {{"QXREMV", 1}, "Cam_01", "Cam_01", true},
        {{"QXREMV", 1}, "Cam 01", "Cam 01", false},
        {{"QXREMV", 1, "Cam_01"}, "", "", false},  // the whole label deleted
        {{"QXREMV", 1}, " \t", " \t", false},
        {{"QXREMV", 1}, letters, letters.substr(0, 20), true},
        {{"QXRAL", 1}, letters, letters.substr(0, 25), true},
        {{"QXRAL", 2}, letters, letters.substr(0, 7), true},  // the label goes in its hex form
        {{"QXRAL", 1}, letters.substr(0, 24) + grin + "x", letters.substr(0, 24) + grin, false},
    };
    for (const Case& c : cases) {
        auto editor = open(c.camera);
        type(*editor, c.typed);
        EXPECT_EQ(editor->deviceNameLabel->stringValue(), c.kept) << c.typed;
        const CALayer* border = CALayer::layerOf(*editor->deviceNameLabel);
        ASSERT_NE(border, nullptr);
        // A refused label shows a red border 2 wide, an accepted one a black border 1 wide.
        EXPECT_EQ(border->borderWidth(), c.accepted ? 1 : 2) << c.typed;
        EXPECT_EQ(border->borderColor(), c.accepted ? NSColor::blackColor() : NSColor::colorWithRed(1, 0, 0, 1));
        EXPECT_EQ(editor->doneButton->isEnabled(), c.accepted) << c.typed;
        if (c.typed == "Cam 01") saveScreen(*editor->view()->window(), "EditLabel-refused");
        editor->window()->close();
    }
}

TEST_F(EditViewControllerTest, OpeningShowsTheCameraAndSendsNothing) {
    struct Case {
        const char* name;
        Camera camera;
        // Shown and enabled are separate: on the KV7454 the leader button is hidden and yet
        // enabled.
        bool leaderShown, leaderEnabled, leaderChecked;
        bool teamSyncEnabled;
        long selected;
    };
    // Group 11 is past the last item, so nothing is selected, just as when team sync is missing.
    const Case cases[] = {
        {"KV7472-leader", {"KV7472", 1, "Patrol_12", Camera::TeamSync{1, 3, 1}}, true, true, true, true, 3},
        {"QXREMV-no-leader", {"QXREMV", 5, "Cam", Camera::TeamSync{0, 0, -1}}, false, false, false, true, 0},
        {"KV7454-QXRHO", {"KV7454", 0, "Unit_7", Camera::TeamSync{1, 2, 0}}, false, true, false, true, 2},
        {"QXRAL-no-team-sync", {"QXRAL", 2, "AB", Camera::TeamSync{-1, -1, -1}}, false, false, false, false, -1},
        {"no-settings", {"QXRAL", 1, std::nullopt, std::nullopt}, false, false, false, false, -1},
        {"group-out-of-range", {"KV7472", 1, "X", Camera::TeamSync{1, 11, 0}}, true, true, false, true, -1},
    };
    for (const Case& c : cases) {
        auto editor = open(c.camera);
        EXPECT_EQ(editor->deviceNameLabel->stringValue(), c.camera.label.value_or("")) << c.name;
        EXPECT_EQ(!editor->leaderButton->isHidden(), c.leaderShown) << c.name;
        EXPECT_EQ(editor->leaderButton->isEnabled(), c.leaderEnabled) << c.name;
        EXPECT_EQ(editor->leaderButton->isChecked(), c.leaderChecked) << c.name;
        EXPECT_EQ(editor->teamSyncComboBox->isEnabled(), c.teamSyncEnabled) << c.name;
        EXPECT_EQ(editor->teamSyncTitleLabel->isEnabled(), c.teamSyncEnabled) << c.name;
        EXPECT_EQ(editor->teamSyncComboBox->indexOfSelectedItem(), c.selected) << c.name;
        // Off and the groups 1 to 10 make eleven items, even where the combo box is disabled.
        EXPECT_EQ(editor->teamSyncComboBox->numberOfItems(), 11);
        // The label is checked on typing, so even the camera that has no label starts with the
        // button enabled.
        EXPECT_TRUE(editor->doneButton->isEnabled()) << "before the first keystroke";
        EXPECT_FALSE(editor->window()->isResizable());
        saveScreen(*editor->view()->window(), std::string("EditLabel-") + c.name);
        editor->doneButtonDidTap();
        // The calls are not cleared between cases, so one sent by an earlier case would fail here
        // too.
        EXPECT_EQ(delegate->calls, std::vector<std::string>{}) << c.name << ": unchanged sends nothing";
        EXPECT_FALSE(isOpen(*editor)) << c.name;
    }
}

TEST_F(EditViewControllerTest, OKHandsOverWhatChangedInOrderAndCloses) {
    struct Case {
        const char* name;
        Camera camera;
        std::optional<std::string> typed;
        // No value leaves the combo box untouched, which differs from choosing 0, team sync off.
        std::optional<int> chosen;
        bool toggleLeader;
        bool keepsWrites;
        std::vector<std::string> calls;
    };
    const Camera leader{"KV7472", 1, "Patrol_12", Camera::TeamSync{1, 3, 1}};
    const Camera follower{"KV7472", 1, "Patrol_12", Camera::TeamSync{0, 0, 0}};
    const Camera qxrho{"KV7454", 0, "Unit_7", Camera::TeamSync{0, 0, 0}};
    // The two rows that switch a leader off differ in keepsWrites alone. If the delegate has
    // already reset the leader in the record, "group 0" is enough; if the record still says 1,
    // "leader 0" follows. The KV7454 sends "leader 1" with its group although nobody touched the
    // leader button.
    const Case cases[] = {
        {"group only", {"QXREMV", 5, "Cam", Camera::TeamSync{0, 0, -1}}, {}, 4, false, true, {"group 4"}},
        {"group then leader", follower, {}, 4, true, true, {"group 4", "leader 1"}},
        {"all three in order", follower, "Patrol_13", 2, true, true, {"label Patrol_13", "group 2", "leader 1"}},
        {"off resets the leader", leader, {}, 0, false, true, {"group 0"}},
        {"off, leader kept by the camera", leader, {}, 0, false, false, {"group 0", "leader 0"}},
        {"QXRHO leads its group", qxrho, {}, 5, false, true, {"group 5", "leader 1"}},
        {"leader only", follower, {}, {}, true, true, {"leader 1"}},
        {"no team sync", {"QXRAL", 2, "AB", Camera::TeamSync{-1, -1, -1}}, "CD", {}, false, true, {"label CD"}},
        {"no settings", {"QXRAL", 1, std::nullopt, std::nullopt}, "Cam_9", {}, false, true, {"label Cam_9"}},
    };
    for (const Case& c : cases) {
        delegate->calls.clear();
        delegate->keepsWrites = c.keepsWrites;
        auto editor = open(c.camera);
        if (c.typed) type(*editor, *c.typed);
        if (c.chosen) choose(*editor, *c.chosen);
        // An empty optional does not equal 0, so this runs just for the cases that choose off,
        // which must uncheck and disable the button at once, before OK.
        if (c.chosen == 0) {
            EXPECT_FALSE(editor->leaderButton->isChecked()) << c.name;
            EXPECT_FALSE(editor->leaderButton->isEnabled()) << c.name;
        }
        // The click follows the choice of group, so it acts on the button in the state the choice
        // left it in.
        if (c.toggleLeader) editor->leaderButton->click();
        editor->doneButton->click();
        EXPECT_EQ(delegate->calls, c.calls) << c.name;
        EXPECT_FALSE(isOpen(*editor)) << c.name;
    }
}

TEST_F(EditViewControllerTest, AForbiddenLabelAtOKSendsNothingAndTheEditorStaysOpen) {
    auto editor = open({"KV7472", 1, "Patrol_12", Camera::TeamSync{0, 0, 0}});
    type(*editor, "Cam 1");
    choose(*editor, 4);
    EXPECT_FALSE(editor->doneButton->isEnabled());
    // Calling the handler directly gets past the disabled button and shows that the handler checks
    // the label itself.
    editor->doneButtonDidTap();  // reached anyway
    EXPECT_EQ(delegate->calls, std::vector<std::string>{});
    EXPECT_TRUE(isOpen(*editor));
    type(*editor, "Cam_1");
    EXPECT_TRUE(editor->doneButton->isEnabled());
    editor->doneButton->click();
    // The group chosen before the refusal is still pending, so correcting the label is enough to
    // send both.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"label Cam_1", "group 4"}));
    EXPECT_FALSE(isOpen(*editor));
}

}  // namespace
