/*
 * Checks the reminder's layout and what its button does. The button's title selects the action:
 * with the security title a click first runs the simulated host's `open`, and only a successful
 * exit lets the reminder go; with a plain "OK" it goes at once. The second test counts what was
 * opened, the alerts and the closure calls for each outcome.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/SimulatedToolState.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/ReminderViewController.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <QLabel>
#include <QPushButton>

namespace {

const std::string kSecurityPreferences = "x-apple.systempreferences:com.apple.preference.security";

// The simulated host's `open` first on the children's PATH.
class ReminderViewControllerTest : public QtAppTest {
protected:
    void SetUp() override { host.exportToChildren(); }

    // Declared before host because host's path is built from it; members are destroyed in reverse
    // order, so the folder also outlasts the host.
    TemporaryFolder folder;
    SimulatedToolState host{folder.path() / "host"};
};

TEST_F(ReminderViewControllerTest, LaysOutItsTextAboveTheMiddleAndItsButtonInTheCorner) {
    ReminderViewController reminder("Free space includes the system's reserved space.", "OK");
    QWidget* view = reminder.view();
    EXPECT_EQ(view->size(), QSize(250, 150));
    EXPECT_EQ(CALayer::layerOf(*view)->backgroundColor(), NSColor::whiteColor());
    EXPECT_EQ(reminder.title(), "");
    const QRect text = reminder.reminderLabel()->geometry();
    EXPECT_NEAR(text.center().x(), 125, 1);
    // Half of the height of 150 is 75, and the text sits 7.5 above it, at 67.5. The tolerance of 1
    // takes up the rounding to whole pixels.
    EXPECT_NEAR(text.top() + text.height() / 2.0, 75 - 7.5, 1);
    // QRect::right() is left + width - 1, so adding 1 gives the true edge, here 220. The button's
    // right and bottom below are read the same way.
    EXPECT_EQ(text.right() + 1, 250 - 30);
    EXPECT_TRUE(reminder.reminderLabel()->wordWrap());
    EXPECT_EQ(reminder.reminderLabel()->font().pixelSize(), 14);
    const QRect button = reminder.confirmButton()->geometry();
    EXPECT_EQ(button.right() + 1, 250 - 15);
    EXPECT_EQ(button.bottom() + 1, 150 - 15);
    EXPECT_EQ(reminder.confirmButton()->text(), "OK");
    EXPECT_TRUE(reminder.confirmButton()->isDefault());
    saveScreen(*view, "Reminder");
}

TEST_F(ReminderViewControllerTest, SecurityPreferencesOpenBeforeTheReminderGoes) {
    struct Case {
        const char* name;
        std::string buttonTitle;
        bool openFails;  // `open` exits 1
        bool opens;
        bool dismissed;
    };
    const std::string securityTitle = LocalizedString::Str::text("Open Security Preferences");
    const Case cases[] = {
        {"plain button", LocalizedString::Str::text("OK"), false, false, true},
        {"open exits 0", securityTitle, false, true, true},
        {"open exits 1", securityTitle, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        // Points the children at a state path where nothing has been set up, which makes `open`
        // exit 1. The environment object belongs to this pass of the loop, so the next case starts
        // without the change.
        if (c.openFails) environment.set(SimulatedToolState::kEnvironmentVariable, (folder.path() / "none").string());
        // The host is shared by the cases and its list keeps growing, so each case counts only
        // what it added.
        const auto openedBefore = host.opened().size();
        auto presenter = std::make_shared<NSViewController>();
        auto reminder = std::make_shared<ReminderViewController>("Allow the camera in Security Preferences.",
                                                                 c.buttonTitle);
        int closures = 0;
        reminder->didTapBtnClosure = [&] { ++closures; };
        presenter->presentViewControllerAsModalWindow(reminder);

        std::vector<std::string> alerts;
        // Queued before the click because an alert runs its own modal loop inside click(), which
        // would not return until someone answers. The block runs in that loop, notes the text and
        // presses the first button. Without an alert it finds null and notes nothing.
        DispatchQueue::main().async([&] {
            if (NSAlert* alert = NSAlert::runningAlert()) {
                alerts.push_back(alert->messageText() + " / " + alert->buttons().at(0)->text().toStdString());
                alert->buttons()[0]->click();
            }
        });
        reminder->confirmButton()->click();
        // Runs the queued block in the cases where no alert came up; it refers to alerts, which
        // ends with this pass.
        MainLoop::runUntilIdle();

        const auto opened = host.opened();
        EXPECT_EQ(opened.size() - openedBefore, c.opens ? 1u : 0u);
        // back() is looked at only when something was opened, as the list may be empty in the
        // first case.
        if (c.opens) {
            EXPECT_EQ(opened.back(), kSecurityPreferences);
        }
        EXPECT_EQ(alerts, c.openFails ? std::vector<std::string>{"Fail / OK"} : std::vector<std::string>{});
        EXPECT_EQ(closures, c.dismissed ? 1 : 0);
        // The reminder may have no window once it is dismissed, so the pointer is tested first.
        const bool showing = reminder->window() && reminder->window()->isVisible();
        EXPECT_EQ(showing, !c.dismissed);
        // After a failed `open` the reminder is still up and has to be closed before the next case
        // presents its own.
        if (!c.dismissed) reminder->dismissViewController(*reminder);
    }
}

}  // namespace
