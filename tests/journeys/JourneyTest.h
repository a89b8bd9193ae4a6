#pragma once

#include "Platform/AppKit/AuthorizationPanel.h"
#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSCollectionView.h"
#include "Platform/AppKit/NSPopUpButton.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSTabView.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/AppKit/NSView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/CameraFirmware.h"
#include "Simulator/CameraReEnumerator.h"
#include "Simulator/CameraSecurity.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Settings/PopUpButtonCell.h"
#include "Stelvane_Body/Settings/SettingsViewController.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Shell/LeftSplitViewController.h"
#include "Stelvane_Body/Shell/LeftSplitViewItems.h"
#include "Stelvane_Body/Shell/MainSplitView.h"
#include "Stelvane_Body/Shell/MainStoryboard.h"
#include "Stelvane_Body/Shell/RightSplitViewController.h"
#include "Stelvane_Body/Shell/RightViewContainer.h"
#include "Stelvane_Body/Status/StatusTableViewCell.h"
#include "Stelvane_Body/Status/StatusViewController.h"
#include "Stelvane_Body/Tools/DiskFormatViewControl.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/QXRToolViewController.h"
#include "tests/Stelvane_Body/Shell/StartUp/StartUpFixture.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The whole application launched on a simulated Mac as a person starts it,
// and a journey through its main window: clicks and typing on its widgets,
// a screen saved at each step, on the virtual clock.
class JourneyTest : public StartUpTest {
protected:
    static constexpr const char* kAdministratorPassword = "stelvane";
    enum class Page { status = 0, settings = 1, tools = 2 };

    JourneyTest() {
        environment.set("XDG_DATA_HOME", (home.path() / "data").string());
        environment.set("XDG_CONFIG_HOME", (home.path() / "config").string());
        mac.bundle.install();
        Authorization::setPrompt(AuthorizationPanel::prompt(
            "admin", [](const std::string& name, const std::string& password) {
                return name == "admin" && password == kAdministratorPassword;
            }));
    }
    // The application's registries outlive its run: the next journey starts without cameras.
    ~JourneyTest() override {
        for (const auto& firmware : firmwares)
            if (auto camera = cameraOf(*firmware); camera && mac.host.isPlugged(*camera)) mac.host.unplug(*camera);
        mac.host.settle();
        MainLoop::runFor(std::chrono::seconds(1));
        deviceModelList().clear();
        trDevice().change([](std::vector<TrDeviceEntry>& entries) { entries.clear(); });
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
        PlugInDeviceCnt().change([](int& count) { count = 0; });
        selectedDeviceIndex = -1;
        // Without rows no row timer runs on, and the loop can go idle.
        if (RightViewContainer::statusPage().isViewLoaded()) statusPage().refresh();
        MainLoop::runUntilIdle();
    }

    // Launches the application, runs the journey once it is up, then quits it.
    void launch(const std::function<void()>& journey) {
        AssetCatalog::registerAssets();
        MainStoryboard::registerScenes(NSStoryboard::storyboardWithName("Main"));
        DispatchQueue::main().async([journey] {
            journey();
            NSApplication::shared().terminate();
        });
        const auto watch = Clock::shared().scheduleAfter(kJourneyLimit, [] {
            DispatchQueue::main().async([] { abandonJourney(); });
        });
        EXPECT_EQ(NSApplication::shared().run(), 0);
        Clock::shared().cancel(watch);
        const auto shown = NSApplication::shared().windows();  // quitting leaves them on screen
        for (const auto& window : shown) window->orderOut();
    }

    // A window left waiting for a person (an alert nobody answers) would
    // otherwise hold the journey for ever: fail, naming it, and quit.
    static constexpr Duration kJourneyLimit = std::chrono::hours(1);
    static void abandonJourney() {
        const NSWindow* modal = NSApplication::shared().modalWindow();
        const NSAlert* alert = NSAlert::runningAlert();
        ADD_FAILURE() << "the journey did not end within an hour on the clock; waiting for a person: "
                      << (alert ? "the alert \"" + alert->messageText() + "\""
                                : modal ? "the window \"" + modal->title() + "\"" : std::string("nothing"));
        NSApplication::shared().terminate();
    }

    // A camera of the profile plugged into the Mac, its volume prepared.
    std::shared_ptr<CameraFirmware> plug(const std::string& profile) {
        auto firmware = std::make_shared<CameraFirmware>(CameraProfile::named(profile));
        auto camera = firmware->makeCamera();
        cameras.push_back(camera);
        firmwares.push_back(firmware);
        mac.host.plug(camera);
        reEnumerator.rebootWheneverLeaving(camera, CameraSecurity::kReEnumerationTime);
        firmware->prepareVolume(mac.host.volumeFolder(*camera));
        return firmware;
    }
    std::shared_ptr<VirtualCamera> cameraOf(const CameraFirmware& firmware) const {
        for (const auto& camera : cameras)
            if (camera->identity().serialNumber == firmware.profile().serial) return camera;
        return nullptr;
    }
    void unplug(const CameraFirmware& firmware) {
        mac.host.unplug(*cameraOf(firmware));
        mac.host.settle();
    }

    // A video the camera recorded, on its volume; answers the volume.
    std::filesystem::path recordVideo(const CameraFirmware& firmware) const {
        const auto volume = mac.host.volumeFolder(*cameraOf(firmware));
        std::filesystem::create_directories(volume / "DCIM");
        std::ofstream(volume / "DCIM" / "clip0001.mp4") << "video";
        return volume;
    }
    // A camera unplugged before plugged in again, keeping what it holds.
    void plugBack(const CameraFirmware& firmware) {
        const auto camera = cameraOf(firmware);
        mac.host.plug(camera);
        reEnumerator.rebootWheneverLeaving(camera, CameraSecurity::kReEnumerationTime);
        mac.host.settle();
    }

    // Serves the application until `done` holds, as long as a person would wait.
    static bool waitFor(const std::function<bool()>& done, Duration limit = std::chrono::minutes(2)) {
        return MainLoop::runUntil(done, limit);
    }
    static void pass(Duration time) { MainLoop::runFor(time); }
    // The one camera's row shown, and past the moment in which a removal
    // right after the arrival is ignored: a person can use it now.
    static bool waitForTheCamera() {
        if (!waitFor([] { return statusRows() == 1; })) return false;
        pass(std::chrono::seconds(4));
        return true;
    }

    // Runs `answer` on the main queue once `shown` holds: for a window that
    // runs modally, whose loop the journey waits under.
    static void whenShown(std::function<bool()> shown, std::function<void()> answer) {
        DispatchQueue::main().asyncAfter(std::chrono::milliseconds(100), [shown, answer] {
            if (!shown()) return whenShown(shown, answer);
            answer();
        });
    }

    // The authorisation window as a person answers it: the password typed, then OK.
    static void typeAdministratorPassword(AuthorizationPanel& panel, const std::string& password) {
        QTest::keyClicks(panel.passwordField(), QString::fromStdString(password));
        QTest::mouseClick(panel.okButton(), Qt::LeftButton);
    }

    // The main window, once the application shows it.
    static std::shared_ptr<NSWindow> mainWindow() {
        for (const auto& window : NSApplication::shared().windows())
            if (std::dynamic_pointer_cast<MainSplitView>(window->contentViewController())) return window;
        return nullptr;
    }
    static MainSplitView& split() { return dynamic_cast<MainSplitView&>(*mainWindow()->contentViewController()); }
    static LeftSplitViewController& navigation() {
        return dynamic_cast<LeftSplitViewController&>(*split().splitViewItems().at(0));
    }
    static RightSplitViewController& pages() {
        return dynamic_cast<RightSplitViewController&>(*split().splitViewItems().at(1));
    }
    static QWidget* shownPage() { return pages().shownPage(); }
    static StatusViewController& statusPage() {
        return dynamic_cast<StatusViewController&>(RightViewContainer::statusPage());
    }
    static StatusTableViewCell* statusRow(long index) {
        return dynamic_cast<StatusTableViewCell*>(statusPage().tableView->viewAtColumn(0, index));
    }
    static long statusRows() { return statusPage().tableView->numberOfRows(); }
    static SettingsViewController& settingsPage() {
        return dynamic_cast<SettingsViewController&>(RightViewContainer::settingsPage());
    }
    // The settings page's pop-up of a video setting, while its row shows.
    static NSPopUpButton* videoSetting(const std::string& identifier) {
        NSTableView& table = *settingsPage().videoTableView;
        for (long row = 0; row < table.numberOfRows(); ++row)
            if (auto* cell = dynamic_cast<PopUpButtonCell*>(table.viewAtColumn(1, row)))
                if (cell->popUpButton->identifier() == identifier) return cell->popUpButton;
        return nullptr;
    }
    static std::string shownVideoSetting(const std::string& identifier) {
        const NSPopUpButton* popUp = videoSetting(identifier);
        return popUp ? popUp->titleOfSelectedItem() : "not shown";
    }
    static QXRToolViewController& toolsPage() {
        return dynamic_cast<QXRToolViewController&>(RightViewContainer::toolsPage());
    }

    // A click on the navigation item, where the laid-out list shows it.
    static void choose(Page page) {
        QCoreApplication::sendPostedEvents();
        navigation().collectionView->layout()->activate();
        auto& item = dynamic_cast<LeftSplitViewItems&>(*navigation().collectionView->itemAtIndexPath(
            NSIndexPath::indexPathForItem(static_cast<long>(page), 0)));
        navigation().collectionView->clickAt(item.view()->geometry().center());
        pass(std::chrono::milliseconds(10));
    }

    // A click on the tab, where the tab bar shows it.
    static void clickTab(NSTabView& tabs, long index) {
        auto* bar = tabs.findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(static_cast<int>(index)).center());
        pass(std::chrono::milliseconds(10));
    }
    // The pop-up opened with a click and the option chosen in its list.
    static void pickOption(QComboBox& popUp, const std::string& title) {
        const int index = popUp.findText(QString::fromStdString(title));
        ASSERT_GE(index, 0) << title << " is not offered";
        QTest::mouseClick(&popUp, Qt::LeftButton);
        QAbstractItemView* list = popUp.view();
        ASSERT_TRUE(list->isVisible()) << "the list opens";
        list->setCurrentIndex(popUp.model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
        pass(std::chrono::milliseconds(10));
    }

    // The content of the window running modally, when it is of that kind.
    template <class Content>
    static Content* modalContent() {
        NSWindow* modal = NSApplication::shared().modalWindow();
        return modal ? dynamic_cast<Content*>(modal->contentViewController().get()) : nullptr;
    }
    // Saves the picture of the window running modally as journey-<step>.
    template <class Content>
    static void screenOfModal(const std::string& step) {
        ASSERT_TRUE(modalContent<Content>());
        NSWindow& modal = *NSApplication::shared().modalWindow();
        NSView::displayIfNeeded(*modal.widget());
        saveScreen(modal, "journey-" + step);
    }
    // A window of that content while it is on screen, one not run modally as well.
    template <class Content>
    static std::shared_ptr<NSWindow> shownWindowOf() {
        for (const auto& window : NSApplication::shared().windows())
            if (std::dynamic_pointer_cast<Content>(window->contentViewController()) && window->isVisible())
                return window;
        return nullptr;
    }
    static std::string text(const QLabel* label) { return label->text().toStdString(); }
    // A row reads its camera's state as it is drawn, as the shown window is;
    // true, for a wait whose condition is what the window shows.
    static bool drawn() {
        NSView::displayIfNeeded(*mainWindow()->widget());
        return true;
    }
    // The field's text replaced by typing, as a person does.
    static void typeInto(QLineEdit* field, const std::string& text) {
        field->selectAll();
        QTest::keyClicks(field, QString::fromStdString(text));
    }

    // The format dialog while it is on screen, else nullptr.
    static DiskFormatViewControl* formatDialog() {
        const auto& window = MaintenanceDialog::window(MaintenanceDialogKind::diskFormat);
        return window && window->isVisible() ? dynamic_cast<DiskFormatViewControl*>(window->contentViewController().get())
                                             : nullptr;
    }
    // What the format dialog says once the format has ended, saved as journey-<step>.
    static std::string formatOutcome(const std::string& step) {
        waitFor([] { return !formatDialog() || diskFormatState != kDialogReady; });
        if (!formatDialog()) return "no dialog";
        saveScreen(*MaintenanceDialog::window(MaintenanceDialogKind::diskFormat), "journey-" + step);
        return formatDialog()->diskFormatQuestion->text().toStdString();
    }

    // Draws what needs drawing and saves the main window's picture as journey-<step>.
    static void screen(const std::string& step) {
        auto window = mainWindow();
        ASSERT_TRUE(window);
        NSView::displayIfNeeded(*window->widget());
        saveScreen(*window, "journey-" + step);
    }

    TemporaryFolder home;
    ScopedEnvironment environment;
    SimulatedMac mac;
    CameraReEnumerator reEnumerator{mac.host};  // a camera that leaves by itself comes back
    std::vector<std::shared_ptr<VirtualCamera>> cameras;
    std::vector<std::shared_ptr<CameraFirmware>> firmwares;
};
