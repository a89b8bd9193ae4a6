/*
 * Runs a first start on a simulated Mac whose driver is not yet loaded, from the authorisation
 * panel to the camera's row. The panel is answered by a handler queued with whenShown before
 * launch, because launch does not return until the application has quit. The handler tells the
 * journey through the answered flag that it got to its end, and the checks after launch read the
 * simulator's own record of what happened.
 */
#include "tests/journeys/JourneyTest.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using namespace std::chrono_literals;

class FirstStartJourney : public JourneyTest {};

// The driver is installed but not loaded: the authorisation window asks for
// the administrator's password, the driver loads and the camera appears.
TEST_F(FirstStartJourney, TheAdministratorsPasswordLoadsTheDriverAndTheCameraAppears) {
    const auto firmware = plug("KV7488");
    bool answered = false;
    whenShown([] { return AuthorizationPanel::running() != nullptr; }, [&] {
        AuthorizationPanel& panel = *AuthorizationPanel::running();
        EXPECT_EQ(panel.passwordField()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(panel.nameField()->text(), "admin");
        ASSERT_TRUE(mainWindow());
        // The camera was plugged in before launch, so an empty table here shows that the missing
        // driver holds the row back.
        EXPECT_EQ(statusRows(), 0) << "no camera before the driver loads";
        screen("first-start-1-before-the-password");
        saveScreen(*panel.window(), "journey-first-start-2-authorisation");
        EXPECT_EQ(panel.window()->widget()->geometry().center(), mainWindow()->widget()->geometry().center())
            << "the panel opens over the middle of the window";
        saveDesktop("journey-first-start-2-authorisation-on-the-screen");
        typeAdministratorPassword(panel, "wrong");
        EXPECT_TRUE(panel.problemLabel()->isVisible()) << "a wrong password is refused in place";
        saveScreen(*panel.window(), "journey-first-start-3-wrong-password");
        // Typed and ended with Return, as a person does.
        QTest::keyClicks(panel.passwordField(), kAdministratorPassword);
        QTest::keyClick(panel.passwordField(), Qt::Key_Return);
        answered = true;
    });
    launch([&] {
        // An assertion that fails in the handler leaves only the handler, so answered stays false
        // and this wait gives up after its two minutes on the clock.
        ASSERT_TRUE(waitFor([&] { return answered && mac.host.isDriverLoaded(); }));
        ASSERT_TRUE(waitFor([] { return statusRows() == 1; }));
        pass(2500ms);  // the row's battery and storage ticks
        EXPECT_EQ(shownPage(), RightViewContainer::statusPage().view());
        StatusTableViewCell* row = statusRow(0);
        ASSERT_NE(row, nullptr);
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_EQ(row->deviceNameLabel->text(), "Patrol 12");
        EXPECT_EQ(row->uidValueLabel->text(), "KV7488B1000123");
        EXPECT_TRUE(statusPage().emptyQXRBox->isHidden());
        screen("first-start-4-the-camera-appears");
    });
    EXPECT_TRUE(mac.host.isDriverLoaded());
    // Two passwords were entered but one load is expected: the refused one must not reach the
    // driver bundle.
    EXPECT_EQ(mac.bundle.loadRequests(), 1);
    EXPECT_EQ(firmware->statusValues().label(), "Patrol 12");
}

}  // namespace
