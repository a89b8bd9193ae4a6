/*
 * Works the password dialog that installs the driver, from opening to closing, on a simulated
 * host. The fixture's open() creates the window controller from the storyboard, queues the test's
 * callback on the main queue and blocks in a modal run; the callback types, presses and looks
 * while that run is on. Once open() returns, the tests compare what is left behind, such as sudo
 * runs, alert texts, console lines and the installed driver. The install tests run once per
 * trigger, and the Cancel test nests the modal run inside a whole application run.
 */
#include "Stelvane_Body/Shell/UserPermissionViewController.h"
#include "Stelvane_Body/Shell/UserPermissionWindowController.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSApplicationDelegate.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Simulator/SimulatedDriverBundle.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "tests/fixtures/AlertAnswerer.h"
#include "tests/fixtures/FakeAnalytics.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace fs = std::filesystem;

namespace {

// Spaces, a semicolon and a command substitution mean something to a shell, so this password
// matches only if nothing splits or expands it on the way to sudo.
constexpr const char* kPassword = "Adm1n pass; $(x)";
constexpr const char* kWrongPassword = "not-the-password";
constexpr const char* kAlertMessage = "VELMORA";
constexpr const char* kIncorrect = "Incorrect password.";
constexpr const char* kRemount = "Please unmount devices and mount again";

// The alerts of the dialog, as pictures named by what they say.
void saveAlertScreen(NSAlert& alert) {
    // Whatever is not the remount advice gets the incorrect-password name, so a new alert text
    // needs a branch of its own here.
    saveScreen(*alert.window(),
               alert.informativeText() == kRemount ? "UserPermissionRemountAdvice" : "UserPermissionIncorrectPassword");
}

enum class Trigger { okButton, returnKey };

void press(UserPermissionViewController& dialog, Trigger trigger) {
    if (trigger == Trigger::okButton) {
        dialog.btnOK->click();
        return;
    }
    // sendEvent() delivers the key before it returns, just as click() does, so callers can look at
    // the dialog right after press().
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.passwordText, &returnKey);
}

// The "cpResult = " and "loadResult = " lines, in the order printed.
std::vector<std::string> resultLines(const LogCapture& console) {
    std::vector<std::string> lines;
    for (const auto& entry : console.entries()) {
        if (entry.find("Result = ") != std::string::npos) lines.push_back(entry);
    }
    return lines;
}

// A simulated Mac whose administrator has kPassword; the dialog's `sudo` acts on it.
class UserPermissionDialogTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        // A static SetUpTestSuite hides the base's, which therefore has to be called by hand. The
        // scene must be registered before open() can instantiate it by identifier.
        QtAppTest::SetUpTestSuite();
        AssetCatalog::registerAssets();
        UserPermissionWindowController::registerScene(NSStoryboard::storyboardWithName("Main"));
    }

    UserPermissionDialogTest() {
        // Remembered before exportToChildren() runs, so that the values kept are those from before
        // the fixture.
        for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment.remember(name);
        host.toolState().exportToChildren();
        host.toolState().setAdministratorPassword(kPassword);
    }

    // Makes the scene as the storyboard does and runs it application-modally
    // with `drive` working the dialog from inside the run. A dialog that
    // should have closed and did not fails the test, and is closed.
    void open(const std::function<void(UserPermissionViewController&)>& drive) {
        auto controller = NSStoryboard::storyboardWithName("Main").instantiateController<UserPermissionWindowController>(
            UserPermissionWindowController::kIdentifier);
        // The ASSERT macros return from the enclosing function, which is why open() returns void;
        // they end open(), not the test that called it.
        ASSERT_TRUE(controller && controller->window());
        // Kept in the fixture because controller is local to open(), while tests ask about the
        // window afterwards.
        window = controller->window();
        auto* dialog = dynamic_cast<UserPermissionViewController*>(controller->contentViewController());
        ASSERT_NE(dialog, nullptr);
        // Queued before the modal run starts, since runModalForWindow() blocks and nothing after
        // it could drive the dialog. Capturing drive by reference works because open() stays on
        // the stack during the run.
        DispatchQueue::main().async([this, &drive, dialog] {
            drive(*dialog);
            // A callback that closed the dialog or aborted the run is done. Otherwise the run is
            // ended here, or runModalForWindow() would not return and the test would hang.
            if (!isOpen()) return;
            ADD_FAILURE() << "the dialog is still open";
            NSApplication::shared().abortModal();
        });
        NSApplication::shared().runModalForWindow(*window);
        EXPECT_EQ(NSApplication::shared().modalWindow(), nullptr);
    }

    // Both conditions count: a window that is still visible after abortModal() is no longer the
    // modal one, so the dialog is taken as closed.
    bool isOpen() const { return window->isVisible() && NSApplication::shared().modalWindow() == window.get(); }
    fs::path installed() const { return host.root() / "Library/Extensions/Tarnwick.kext"; }
    std::string resource() const { return Bundle::main()->pathForResource("Tarnwick", "kext").value().string(); }
    // With -S sudo reads the password from standard input, so it needs no place in the vector. The
    // target is the path as the command names it; installed() is the same place below the
    // simulated root.
    std::vector<std::string> copyRun() const { return {"-S", "cp", "-r", resource(), "/Library/Extensions/"}; }
    std::vector<std::string> loadRun() const { return {"-S", "kextload", "/Library/Extensions/Tarnwick.kext"}; }

    ScopedEnvironment environment;
    SimulatedHost host;
    // Built from host, so it must be declared after it. Destruction runs backwards, with
    // environment last.
    SimulatedDriverBundle bundle{host};
    std::shared_ptr<NSWindow> window;
};

TEST_F(UserPermissionDialogTest, ShowsItsTextsTheUsersNameAndADottedPasswordAndReportsItsScreen) {
    FakeAnalytics analytics("K20TEST");
    // Set before open(), as the callback already expects the name on show, and reset below because
    // ProcessInfo is shared by the whole process.
    ProcessInfo::processInfo().setUserName("admin");
    open([&](UserPermissionViewController& dialog) {
        EXPECT_EQ(dialog.permissionTitleLabel->text(), "Quorvik wants to make changes.");
        EXPECT_EQ(dialog.permissionDescriptionLabel->text(), "Enter your password to allow this.");
        EXPECT_EQ(dialog.userNameLabel->text(), "User Name:");
        EXPECT_EQ(dialog.passwordLabel->text(), "Password:");
        EXPECT_EQ(dialog.userNameText->text(), "admin");
        EXPECT_TRUE(dialog.userNameText->isReadOnly());
        EXPECT_EQ(dialog.passwordText->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.btnCancel->text(), "Cancel");
        EXPECT_EQ(dialog.btnOK->text(), "OK");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.kextPath, resource());
        dialog.passwordText->setText(kPassword);
        saveScreen(*window, "UserPermission");
        // Ends the run with neither OK nor Cancel, so the empty list of sudo runs at the end shows
        // that opening and typing start nothing.
        NSApplication::shared().abortModal();
    });
    ProcessInfo::processInfo().setUserName(std::nullopt);
    analytics.stop();
    ASSERT_TRUE(analytics.cloud.waitForRequests(1));
    const auto sent = analytics.cloud.requests("/mp/collect").at(0).json()["events"][0];
    EXPECT_EQ(sent["name"], "screen_view");
    EXPECT_EQ(sent["params"]["screen_name"], "User Permission");
    EXPECT_EQ(sent["params"]["MainBack"], "UserPermissionViewController");
    EXPECT_TRUE(host.toolState().sudoRuns().empty());
}

// OK and Return in the password field are one action: each step below is run
// once with the button and once with the key.
class UserPermissionInstallTest : public UserPermissionDialogTest, public testing::WithParamInterface<Trigger> {};

TEST_P(UserPermissionInstallTest, AWrongPasswordKeepsTheDialogOpenAndTheRightOneInstallsAndLoadsTheDriver) {
    AlertAnswerer alerts(saveAlertScreen);
    LogCapture console(LogChannel::Console);
    LogCapture system(LogChannel::System);
    // The flags start at the opposite of what is expected, so a callback that did not run cannot
    // pass.
    bool openAfterWrongPassword = false;
    bool copiedAfterWrongPassword = true;
    bool openAfterRightPassword = true;
    open([&](UserPermissionViewController& dialog) {
        dialog.passwordText->setText(kWrongPassword);
        press(dialog, GetParam());
        openAfterWrongPassword = isOpen();
        copiedAfterWrongPassword = fs::exists(installed());
        dialog.passwordText->setText(kPassword);
        press(dialog, GetParam());
        openAfterRightPassword = window->isVisible();
    });
    EXPECT_TRUE(openAfterWrongPassword);
    EXPECT_FALSE(copiedAfterWrongPassword);
    EXPECT_FALSE(openAfterRightPassword);
    EXPECT_EQ(alerts.texts(), (std::vector<std::string>{kAlertMessage, kAlertMessage}));
    EXPECT_EQ(alerts.informativeTexts(), (std::vector<std::string>{kIncorrect, kRemount}));
    // The wrong password gives cpResult = 1 and no load is tried; the right one copies, then
    // loads. Two presses thus print three lines, matching the three sudo runs below.
    EXPECT_EQ(resultLines(console), (std::vector<std::string>{"cpResult = 1\n", "cpResult = 0\n", "loadResult = 0\n"}));

    EXPECT_EQ(SimulatedDriverBundle::bundleIdentifier(installed()), "com.velmora.driver.QXRSCSIDriver");
    EXPECT_TRUE(host.isDriverLoaded());
    EXPECT_EQ(host.toolState().sudoRuns(), (std::vector<std::vector<std::string>>{copyRun(), copyRun(), loadRun()}))
        << "the passwords are in no argument vector";
    for (const LogCapture* log : {&console, &system}) {
        for (const char* password : {kPassword, kWrongPassword}) {
            EXPECT_FALSE(log->contains(password)) << "no printed or logged line holds a password";
        }
    }
}

TEST_P(UserPermissionInstallTest, AFailedLoadAfterTheCopyStillClosesWithTheRemountAdvice) {
    // The 71 must come back as loadResult. The copy is done by then, so the driver stays installed
    // though not loaded, and the advice is the same as after a good load.
    bundle.setLoadBehaviour({false, "kextload: the extension failed to load\n", 71});
    AlertAnswerer alerts;
    LogCapture console(LogChannel::Console);
    open([&](UserPermissionViewController& dialog) {
        dialog.passwordText->setText(kPassword);
        press(dialog, GetParam());
    });
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(alerts.informativeTexts(), (std::vector<std::string>{kRemount}));
    EXPECT_EQ(resultLines(console), (std::vector<std::string>{"cpResult = 0\n", "loadResult = 71\n"}));
    EXPECT_TRUE(fs::exists(installed()));
    EXPECT_FALSE(host.isDriverLoaded());
}

TEST_P(UserPermissionInstallTest, AnEmptyPasswordGoesOnLikeAnyOther) {
    host.toolState().setAdministratorPassword("");
    AlertAnswerer alerts;
    // The field is left as it opens, so an empty text is submitted and matches the empty
    // administrator password.
    open([&](UserPermissionViewController& dialog) { press(dialog, GetParam()); });
    EXPECT_EQ(alerts.informativeTexts(), (std::vector<std::string>{kRemount}));
    EXPECT_TRUE(host.isDriverLoaded());
}

TEST_P(UserPermissionInstallTest, WithoutTheDriverAmongTheResourcesTheDialogSaysSoAndRunsNothing) {
    // The main bundle is process-wide, so it is kept here and put back after the run. The empty
    // one must be set before open(), because the callback already expects kextPath to be missing.
    const auto application = Bundle::main();
    const TemporaryFolder empty;
    Bundle::setMain(std::make_shared<const Bundle>(empty.path()));
    AlertAnswerer alerts;
    open([&](UserPermissionViewController& dialog) {
        EXPECT_EQ(dialog.kextPath, std::nullopt);
        EXPECT_EQ(dialog.permissionDescriptionLabel->text(), "This application holds no driver to install.");
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        dialog.passwordText->setText(kPassword);
        if (GetParam() == Trigger::okButton) saveScreen(*window, "UserPermissionNoDriver");
        press(dialog, GetParam());
        // A disabled button ignores click(), but this call does not go through the button; it too
        // must leave the dialog open and start no sudo.
        dialog.installDriver();
        EXPECT_TRUE(isOpen());
        NSApplication::shared().abortModal();
    });
    Bundle::setMain(application);
    EXPECT_TRUE(alerts.texts().empty());
    EXPECT_TRUE(host.toolState().sudoRuns().empty());
}

INSTANTIATE_TEST_SUITE_P(OkAndReturn, UserPermissionInstallTest, testing::Values(Trigger::okButton, Trigger::returnKey),
                         [](const auto& info) { return info.param == Trigger::okButton ? "OK" : "Return"; });

// The application runs until the dialog's Cancel ends it.
class TerminationRecorder : public NSApplicationDelegate {
public:
    explicit TerminationRecorder(std::function<void()> launched) : launched_(std::move(launched)) {}
    // Queued instead of called, as launched_ enters a modal run and would hold up the launch until
    // the dialog closes.
    void applicationDidFinishLaunching(const Notification&) override { DispatchQueue::main().async(launched_); }
    void applicationWillTerminate(const Notification&) override { terminated = true; }
    bool terminated = false;

private:
    std::function<void()> launched_;
};

TEST_F(UserPermissionDialogTest, CancelClosesTheDialogAndEndsTheApplication) {
    bool openBeforeCancel = false;
    // Two runs are nested: run() launches, the recorder opens the dialog modally, and Cancel has
    // to end both before the assertions are reached.
    auto recorder = std::make_shared<TerminationRecorder>([&] {
        open([&](UserPermissionViewController& dialog) {
            openBeforeCancel = isOpen();
            dialog.passwordText->setText(kPassword);
            dialog.btnCancel->click();
        });
    });
    NSStoryboard& main = NSStoryboard::storyboardWithName("Main");
    main.setApplicationDelegate([recorder] { return recorder; });
    EXPECT_EQ(NSApplication::shared().run(), 0) << "the application's run is over";
    // The storyboard and the application outlive the test, while the recorder's callback refers to
    // the test's locals, so both let go of the recorder here.
    main.setApplicationDelegate(nullptr);
    NSApplication::shared().setDelegate(nullptr);
    EXPECT_TRUE(openBeforeCancel);
    EXPECT_TRUE(recorder->terminated);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(host.toolState().sudoRuns().empty());
}

}  // namespace
