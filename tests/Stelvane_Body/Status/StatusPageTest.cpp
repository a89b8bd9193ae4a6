/*
 * Drives the status page with emulated cameras and checks what a person sees in its rows, when
 * those rows talk to the camera, and what the page answers when asked directly. A typical test
 * sets up the firmware, lets the main loop run long enough for the row's timer to tick, then reads
 * labels, buttons or recorded USB traffic. Tests that loop over several profiles unplug each
 * camera and drop the window before the next. StatusPageAnswersTest reuses the fixture to call
 * batteryState and storageState without waiting for a row, except in its last test, which reads
 * the row.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/IOKit/IOObjectTable.h"
#include "Platform/WebKit/WKWebView.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Shell/GraphView.h"
#include "Stelvane_Body/Status/BatteryIndicator.h"
#include "Stelvane_Body/Status/MSDCRecoverMsgViewController.h"
#include "Stelvane_Body/Status/StatusTableViewCell.h"
#include "tests/fixtures/CameraWindowFixture.h"
#include "tests/fixtures/ShownText.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <tuple>

namespace {

using namespace std::chrono_literals;

class StatusPageTest : public CameraWindowTest {
protected:
    static NSTableView& table() { return *statusPage().tableView; }
    // Null when the table has no view at that place or the view is of another class. Tests fetch
    // the row anew after a camera has changed mode or come back.
    static StatusTableViewCell* row(long index) {
        return dynamic_cast<StatusTableViewCell*>(table().viewAtColumn(0, index));
    }
    static std::string text(const QLabel* label) { return label->text().toStdString(); }
    // isHidden tells whether the view itself was hidden, so a button can count as shown while the
    // stack around it is hidden.
    static bool shown(const QWidget* view) { return !view->isHidden(); }
    // What a person sees of a camera after the row has ticked a few times.
    void look(const std::string& name) {
        MainLoop::runFor(2500ms);
        screen(name);
    }
};

TEST_F(StatusPageTest, ARowShowsTheCameraAndTicksItsBatteryAndStorage) {
    const auto firmware = plug("KV7488");
    firmware->battery().setPercentage(57);
    const auto camera = cameraOf(*firmware);
    ASSERT_NE(camera, nullptr);
    camera->setVolumeFreeBytes(3000LL * 1024 * 1024);
    openWindow();
    ASSERT_EQ(table().numberOfRows(), 1);
    EXPECT_TRUE(statusPage().emptyQXRBox->isHidden());
    StatusTableViewCell* cell = row(0);
    ASSERT_NE(cell, nullptr);
    NSView::displayIfNeeded(*window->widget());
    EXPECT_EQ(text(cell->deviceNameLabel), "Patrol 12");
    EXPECT_EQ(text(cell->productNameLabel), "QXREMV");
    EXPECT_EQ(text(cell->uidValueLabel), "KV7488B1000123");
    EXPECT_EQ(text(cell->teamSyncValueLabel), "3");
    EXPECT_FALSE(shown(cell->upgradeButton)) << "the cloud knows no newer firmware";
    EXPECT_FALSE(shown(cell->cardErrorMsgLabel));
    EXPECT_TRUE(shown(cell->webcamButton));

    // Just over a second is enough for a first tick, which fills in battery, time and free space.
    // The formula below comes to about 1714 seconds, or 28.6 minutes, and the label drops the
    // fraction.
    MainLoop::runFor(1100ms);
    EXPECT_TRUE(shown(cell->batteryIndicator));
    EXPECT_EQ(text(cell->batteryCapacityLabel), "57%");
    // REC 1 (buffer reserve 600), RES 2 (252 MB a recording): (3000 - 600) / 252 * 180 s.
    EXPECT_EQ(text(cell->recodingLengthLabel), "28m");
    EXPECT_TRUE(text(cell->freeSpaceLabel).ends_with("     )"));

    // The emulated battery loses 1 percent a minute, so 57 becomes 54 after three; on the charger
    // it gains 2 a minute, so two minutes bring it to 58.
    MainLoop::runFor(3min);
    EXPECT_EQ(text(cell->batteryCapacityLabel), "54%") << "the battery drains as a person watches";
    firmware->battery().attachCharger(true);
    MainLoop::runFor(2min);
    EXPECT_EQ(text(cell->batteryCapacityLabel), "58%");
    EXPECT_TRUE(shown(cell->batteryIndicator->chargingImageView));
    look("main-window-KV7488");
}

TEST_F(StatusPageTest, EachCameraStateAsAPersonSeesIt) {
    struct Case {
        const char* screen;
        CameraProfile profile;
    };
    CameraProfile locked = CameraProfile::named("KV7488");
    locked.locked = true;
    CameraProfile cardError = CameraProfile::named("KV7488-card-error");
    for (auto& [name, profile] : {Case{"main-window-QXRDU", CameraProfile::named("QXRDU")},
                                  Case{"main-window-locked", locked}, Case{"main-window-card-error", cardError}}) {
        const auto firmware = plug(profile);
        openWindow();
        ASSERT_EQ(table().numberOfRows(), 1) << name;
        look(name);
        StatusTableViewCell* cell = row(0);
        EXPECT_TRUE(shown(cell->batteryIndicator)) << name;
        if (profile.locked) {
            EXPECT_FALSE(shown(cell->editButton));
            EXPECT_FALSE(shown(cell->webcamButton));
        }
        EXPECT_EQ(shown(cell->cardErrorMsgLabel), profile.cardError) << name;
        // A card error swaps the folder button for the format button, so exactly one of the two
        // shows for each profile.
        EXPECT_EQ(shown(cell->formatButton), profile.cardError) << name;
        EXPECT_EQ(shown(cell->folderButton), !profile.cardError) << name;
        unplug(*firmware);
        // The row must be gone and the empty box back once unplug() returns, with no further wait.
        EXPECT_EQ(table().numberOfRows(), 0) << name;
        EXPECT_FALSE(statusPage().emptyQXRBox->isHidden());
        window.reset();
    }
}

// The label the camera holds is shown as it is, markup and all, and a long
// one ends in an ellipsis where the row's buttons begin, whole in its tool tip.
TEST_F(StatusPageTest, TheUserLabelIsShownAsTheCameraHoldsItClearOfTheButtons) {
    struct Case {
        const char* screen;
        std::string label;
        bool cut;
    };
    // The first label would change its look if the view took it for rich text. The second, 25
    // times the letter W, is too wide for the space beside the buttons.
    const Case cases[] = {
        {"main-window-label-with-markup", R"(<b>x</b><a href="http://h">y</a>)", false},
        {"main-window-long-label", std::string(25, 'W'), true},
    };
    for (const Case& c : cases) {
        CameraProfile profile = CameraProfile::named("KV7472");
        profile.label = c.label;
        const auto firmware = plug(profile);
        openWindow();
        look(c.screen);
        StatusTableViewCell* cell = row(0);
        QLabel& name = *cell->deviceNameLabel;
        EXPECT_TRUE(showsTextAsTyped(name)) << c.screen;
        // geometry() is relative to the parent widget, so the comparison holds only as long as the
        // label and the button stack share one.
        EXPECT_LT(name.geometry().right(), cell->buttonStackView->geometry().left()) << c.screen;
        if (c.cut) {
            EXPECT_TRUE(name.text().endsWith(QChar(0x2026))) << name.text().toStdString();
            EXPECT_EQ(shownToolTip(name).toStdString(), c.label);
        } else {
            EXPECT_EQ(text(&name), c.label);
            EXPECT_EQ(name.toolTip(), "");
        }
        unplug(*firmware);
        window.reset();
    }
}

// A worker's command holds the camera (the transport refuses the tick's reads
// at once): the row keeps its battery, remaining time and free space.
TEST_F(StatusPageTest, ATickWhileAnotherCommandHoldsTheCameraKeepsWhatTheRowShowed) {
    CameraProfile reporting = CameraProfile::named("KV7429");
    reporting.document["reservedSpace"] = "1024-100";  // read at each tick
    reporting.settings[EnumSettings::TIME_LAPSE] = 0;   // its remaining time shown
    // The second profile's remaining time depends on the reserve and size it is asked for at each
    // tick, so a refused read that was taken for an empty report would change its label.
    for (const CameraProfile& profile : {CameraProfile::named("KV7488"), reporting}) {
        const auto firmware = plug(profile);
        firmware->battery().attachCharger(true);
        cameraOf(*firmware)->setVolumeFreeBytes(2048LL * 1024 * 1024);
        openWindow();
        MainLoop::runFor(1100ms);
        StatusTableViewCell* cell = row(0);
        // One tuple lets a single comparison cover the percentage, the charging picture, the
        // remaining time and the free space.
        const auto shownNow = [cell] {
            return std::tuple(text(cell->batteryCapacityLabel), shown(cell->batteryIndicator->chargingImageView),
                              text(cell->recodingLengthLabel), text(cell->freeSpaceLabel));
        };
        const auto before = shownNow();

        const StatusModel camera = *deviceModelList().front()->statusInfo;
        const std::uint8_t buzzer = camera.commands().at("QXR_FINDDEVICE");
        // The command is held for 3 seconds while the loop below runs for 2.5, so the ticks in
        // between meet a busy camera.
        cameraOf(*firmware)->script().finishAfter(buzzer, 3s);
        const DriverService service = DriverService::find(camera.serial());
        // Set on the worker's thread and read on the main one, hence atomic.
        std::atomic<bool> done = false;
        LogCapture console(LogChannel::Console);
        // The write runs off the main thread, or it would stall the very ticks it has to collide
        // with. The block refers to locals of this iteration, so it has to be done before they go
        // out of scope; the wait for done below sees to that.
        DispatchQueue::global().async([&] {
            NvUSBcmd::writeBytes(service.get(), buzzer, {1});
            done = true;
        });
        MainLoop::runFor(2500ms);
        // Without a logged refusal the equal tuples would prove nothing, since perhaps no tick met
        // the command.
        EXPECT_GT(console.count("UserClientOpenResult returned 0xe00002c5"), 0u) << profile.name << ": refused";
        EXPECT_EQ(shownNow(), before) << profile.name;
        ASSERT_TRUE(MainLoop::runUntil([&] { return done.load(); }, 10s));
        unplug(*firmware);
        window.reset();
    }
}

TEST_F(StatusPageTest, ACameraInWebcamModeHasNoTimerAndOffersItsHint) {
    const auto firmware = plug("KV7488");
    openWindow();
    deviceModelList().front()->isModeChanging = true;  // as the row's webcam button does
    row(0)->stopRefreshTimer();
    reEnumerator.switchToWebcam(cameraOf(*firmware), 2s);
    ASSERT_TRUE(MainLoop::runUntil([] { return deviceModelList().front()->isWebcamMode; }, 10s));
    settle();
    ASSERT_EQ(table().numberOfRows(), 1);
    // Fetched again, since the row shown in webcam mode need not be the view from before the
    // switch.
    StatusTableViewCell* cell = row(0);
    EXPECT_EQ(cell->timer, nullptr);
    look("main-window-webcam-mode");
    EXPECT_FALSE(shown(cell->batteryIndicator));
    EXPECT_FALSE(shown(cell->buttonStackView));
    EXPECT_TRUE(shown(cell->webcamStackView));
    EXPECT_TRUE(shown(cell->msdcRecoverButton));
    EXPECT_EQ(text(cell->webcamValueLabel), cameraOf(*firmware)->identity().productName);

    cell->msdcRecoverButton->click();
    settle();
    std::shared_ptr<NSWindow> sheet;
    // The page opens the sheet itself, so the test has no pointer to it and finds its window by
    // the type of the content controller. Holding the window shared lets the test ask for its
    // visibility after it has closed.
    for (const auto& shownWindow : NSApplication::shared().windows())
        if (dynamic_cast<MSDCRecoverMsgViewController*>(shownWindow->contentViewController().get())) sheet = shownWindow;
    ASSERT_NE(sheet, nullptr) << "the page presents the sheet";
    auto* hint = dynamic_cast<MSDCRecoverMsgViewController*>(sheet->contentViewController().get());
    EXPECT_FALSE(sheet->isResizable());
    EXPECT_EQ(sheet->title(), "Recover");
    MainLoop::runFor(600ms);
    const CALayer* circle = CALayer::layerOf(*hint->circle);
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->animations().size(), 1u) << "the pulse starts half a second after the sheet";
    EXPECT_EQ(circle->animations().front().animation.keyPath, "opacity");
    saveScreen(*sheet, "webcam-mode-hint-sheet");

    reEnumerator.switchToMassStorage(cameraOf(*firmware), 2s);
    ASSERT_TRUE(MainLoop::runUntil([&] { return !sheet->isVisible(); }, 2min)) << "the camera's return closes it";
}

TEST_F(StatusPageTest, TheHintSheetClosesOnReturn) {
    openWindow();
    auto sheet = std::make_shared<MSDCRecoverMsgViewController>();
    statusPage().presentModally(sheet);
    settle();
    ASSERT_NE(sheet->window(), nullptr);
    // Shared ownership is taken before the key press, so the window can still be asked after it
    // has closed.
    const auto shownSheet = std::static_pointer_cast<NSWindow>(sheet->window()->shared_from_this());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes straight to the sheet's view, so the test does not depend on which widget has
    // the focus.
    QCoreApplication::sendEvent(sheet->view(), &press);
    settle();
    EXPECT_FALSE(shownSheet->isVisible());
}

// Half a second after the sheet shows, its red circle fades out over a second and back over the next.
TEST_F(StatusPageTest, TheHintSheetsCirclePulses) {
    openWindow();
    auto sheet = std::make_shared<MSDCRecoverMsgViewController>();
    statusPage().presentModally(sheet);
    settle();
    ASSERT_NE(sheet->window(), nullptr);
    // Within this test the name shown means the sheet's view and hides the fixture's helper.
    QWidget& shown = *sheet->view();
    // A point on the top of the ring, halfway across and 2 pixels down, in the coordinates of the
    // sheet's view. The colour of this one pixel stands for the whole circle.
    const QPoint stroke = sheet->circle->mapTo(&shown, QPoint(sheet->circle->width() / 2, 2));
    const auto seen = [&] { return shown.grab().toImage().pixelColor(stroke); };
    const QColor drawn = seen();
    EXPECT_GT(drawn.red(), 200);
    EXPECT_LT(drawn.green(), 80);
    // Hiding the circle for a moment gives the colour behind it, so the faded pixel can be
    // compared exactly instead of against a threshold.
    sheet->circle->hide();
    const QColor beneath = seen();
    sheet->circle->show();
    // Timing starts when the animation appears, so a late start does not shift the two checks that
    // follow at one second and two.
    ASSERT_TRUE(MainLoop::runUntil([&] { return !CALayer::layerOf(*sheet->circle)->animations().empty(); }, 1s));
    MainLoop::runFor(1s);
    EXPECT_EQ(seen(), beneath) << "faded out";
    saveScreen(shown, "webcam-mode-hint-sheet-circle-faded");
    MainLoop::runFor(1s);
    EXPECT_EQ(seen(), drawn) << "and back";
    sheet->doneButtonDidTap();
    settle();
}

// With a second camera the warning page takes the status page's place: its
// row goes, and with it the row's reads; the row is back with the page.
TEST_F(StatusPageTest, ARowReadsItsCameraOnlyWhileThePageShows) {
    openWindow();
    const auto first = plug("KV7488");
    ASSERT_NE(row(0), nullptr);
    EXPECT_NE(row(0)->timer, nullptr);
    const auto second = plug("KV7454");
    ASSERT_FALSE(statusPage().view()->isVisible()) << "the warning page shows";
    EXPECT_EQ(table().rowViewAtRow(0), nullptr);
    // Cleared once the warning page is up, so the traffic of plugging in is left out and a single
    // read in the next 5 seconds fails the test.
    first->clearExchanges();
    second->clearExchanges();
    MainLoop::runFor(5s);
    EXPECT_TRUE(first->exchanges().empty());
    EXPECT_TRUE(second->exchanges().empty());

    unplug(*second);
    ASSERT_TRUE(statusPage().view()->isVisible());
    ASSERT_NE(row(0), nullptr);
    EXPECT_NE(row(0)->timer, nullptr);
    first->clearExchanges();
    MainLoop::runFor(2s);
    EXPECT_FALSE(first->exchanges().empty());
}

TEST_F(StatusPageTest, PluggingInAndOutLeavesNoTimerAndNoHandle) {
    openWindow();
    // Counted after the window has opened, so handles the window itself needs belong to the
    // baseline.
    const std::size_t handles = IOObjectTable::shared().liveHandles();
    std::vector<std::weak_ptr<NSTimer>> timers;
    CameraProfile profile = CameraProfile::named("KV7488");
    for (int cycle = 0; cycle < 100; ++cycle) {
        const auto firmware = plug(profile);
        // Long enough for the row to tick, so each unplug follows real reads and not just a fresh
        // timer.
        MainLoop::runFor(1500ms);
        ASSERT_EQ(table().numberOfRows(), 1) << cycle;
        ASSERT_NE(row(0)->timer, nullptr) << cycle;
        // Kept weakly, so the list does not keep a timer alive; one that outlives its row shows up
        // as not expired after the loop.
        timers.push_back(row(0)->timer);
        unplug(*firmware);
        ASSERT_EQ(table().numberOfRows(), 0) << cycle;
        // Empties the fixture's lists, so that objects of past rounds do not stay alive through
        // them.
        cameras.clear();
        firmwares.clear();
    }
    settle();
    for (const auto& timer : timers) EXPECT_TRUE(timer.expired());
    EXPECT_EQ(IOObjectTable::shared().liveHandles(), handles);
}

TEST_F(StatusPageTest, ThePageLoadsTheLaunchPageOnEveryAppearanceAndRefreshesOncePerRegistration) {
    openWindow();
    // A reference that is still read after window.reset(), so the page and its web view have to
    // outlive the window. The request made by the second opening is then added to the same list.
    const auto& loads = statusPage().gtagWebView->loadedRequests();
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back().url.absoluteString(), "https://help.velmora.example/GA4/QXRTrevallo/Mac/Launch.html");
    EXPECT_EQ(loads.back().timeoutInterval, 60s);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(notification::statusDidGet) > 0, true);
    const std::size_t before = loads.size();
    window.reset();
    openWindow();
    EXPECT_EQ(loads.size(), before + 1);
}

}  // namespace

namespace {

class StatusPageAnswersTest : public StatusPageTest {
protected:
    // The model is looked up by serial and value() throws if there is no record, so the camera
    // must have been plugged in first.
    static StatusModel statusOf(const CameraFirmware& firmware) {
        return StatusModel::init(firmware.profile().serial).value();
    }
};

TEST_F(StatusPageAnswersTest, TheBatteryAsTheCameraReportsIt) {
    const auto percentage = plug("KV7488");
    // The answer is a pair: first tells whether a charger is attached, second holds the capacity.
    // A reply of 0xFF becomes -1, not 255, and still counts as an answer.
    percentage->battery().setReplyByte(0xFF);
    auto answer = statusPage().batteryState(statusOf(*percentage));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->second, BatteryCapacity::capacity(-1)) << "the byte is read signed";
    EXPECT_FALSE(answer->first);
    unplug(*percentage);

    // This model answers in levels instead of percent: 50 comes out as medium, and a reply byte of
    // 9 as full.
    const auto levels = plug("QXRDU");
    levels->battery().attachCharger(true);
    levels->battery().setPercentage(50);
    answer = statusPage().batteryState(statusOf(*levels));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->second, BatteryCapacity::level(BatteryLevel::medium));
    EXPECT_TRUE(answer->first);
    levels->battery().setReplyByte(9);
    EXPECT_EQ(statusPage().batteryState(statusOf(*levels))->second, BatteryCapacity::level(BatteryLevel::full));
}

TEST_F(StatusPageAnswersTest, StorageNeedsAVolumeAndTheReportingModelsAreAsked) {
    // A record with no camera behind it: a model can be built from the key GONE, but there is no
    // volume to ask, and the answer is nullopt instead of zero free space.
    auto record = std::make_shared<DiskDriver_Parameter>();
    record->ModelName = "KV7488";
    record->cut = 1;
    record->UID = "NOSUCHCAMERA";
    SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records["GONE"] = record; });
    EXPECT_EQ(statusPage().storageState(StatusModel::init("GONE").value()), std::nullopt);

    CameraProfile profile = CameraProfile::named("KV7429");
    // The text is split at the dash into reserve and size, so 2048 megabytes free give (2048 -
    // 1024) / 100 * 180 = 1843.2 seconds.
    profile.document["reservedSpace"] = "1024-100";
    const auto firmware = plug(profile);
    const auto camera = cameraOf(*firmware);
    ASSERT_NE(camera, nullptr);
    camera->setVolumeFreeBytes(2048LL * 1024 * 1024);
    const auto storage = statusPage().storageState(statusOf(*firmware));
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->first, 2048LL * 1024 * 1024);
    EXPECT_NEAR(storage->second, 1843.2, 1e-9);
    EXPECT_EQ(statusPage().reservedSpaceAndSize(statusOf(*firmware)), (std::vector<std::string>{"1024", "100"}));
}

TEST_F(StatusPageAnswersTest, AnEmptyCardReadsAsZero) {
    const auto firmware = plug("KV7488");
    const auto camera = cameraOf(*firmware);
    ASSERT_NE(camera, nullptr);
    // Zero free bytes is a real answer, unlike the missing volume above, so the row still fills in
    // both texts. The time stays at 0m and does not go negative when the reserve is larger than
    // the free space.
    camera->setVolumeFreeBytes(0);
    openWindow();
    MainLoop::runFor(1100ms);
    EXPECT_EQ(text(row(0)->freeSpaceLabel), "(Zero KB     )");
    EXPECT_EQ(text(row(0)->recodingLengthLabel), "0m");
}

}  // namespace
