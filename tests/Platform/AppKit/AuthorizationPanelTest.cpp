/*
 * Tests the panel that asks for an administrator's name and password before a command, with a
 * checker that knows one right pair. run() blocks until the panel is answered, so the tests queue
 * their typing and clicks on the main queue first. The answer is Granted, Failed after a third
 * wrong try, or Cancelled, and the fixture records each pair the checker is given. The last test
 * goes through Authorization::ask on another thread instead of calling run() itself.
 */
#include "Platform/AppKit/AuthorizationPanel.h"

#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/Thread.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using Answer = Authorization::Answer;

namespace {

constexpr const char* kCommand = "kextload -b com.velmora.driver.QXRSCSIDriver";

class AuthorizationPanelTest : public QtAppTest {
protected:
    // The prompt set by the last test holds a checker that points to this fixture, so it must be
    // gone before the fixture is.
    ~AuthorizationPanelTest() override { Authorization::setPrompt(nullptr); }

    // The host's administrator is "admin" with the password "s3cret".
    AuthorizationPanel::Checker checker() {
        return [this](const std::string& name, const std::string& password) {
            checked.emplace_back(name, password);
            // Once false it stays false, so a single call from another thread is enough to fail
            // the last test.
            onMainThread = onMainThread && MainLoop::isMainThread();
            return name == "admin" && password == "s3cret";
        };
    }

    // Setting the text replaces what is there, including the suggested name, so a try does not
    // depend on the one before.
    static void type(AuthorizationPanel& panel, const std::string& name, const std::string& password) {
        panel.nameField()->setText(QString::fromStdString(name));
        panel.passwordField()->setText(QString::fromStdString(password));
        panel.okButton()->click();
    }

    std::vector<std::pair<std::string, std::string>> checked;
    bool onMainThread = true;
};

TEST_F(AuthorizationPanelTest, AnswersWhatWasTypedOrDone) {
    using Try = std::pair<std::string, std::string>;
    struct Case {
        const char* name;
        std::vector<Try> tries;
        std::function<void(AuthorizationPanel&)> then;  // after the tries, with the panel still up
        Answer expected;
    };
    // The third wrong try ends the panel without a further step, and the right password under the
    // wrong name counts as wrong.
    const Case cases[] = {
        {"right-at-once", {{"admin", "s3cret"}}, nullptr, Answer::Granted},
        {"right-at-the-second-try", {{"admin", "secret"}, {"admin", "s3cret"}}, nullptr, Answer::Granted},
        {"three-wrong-tries", {{"admin", "a"}, {"admin", "b"}, {"root", "s3cret"}}, nullptr, Answer::Failed},
        {"cancelled-after-a-wrong-try", {{"admin", "x"}}, [](AuthorizationPanel& p) { p.cancelButton()->click(); },
         Answer::Cancelled},
        {"closed", {}, [](AuthorizationPanel& p) { p.window()->widget()->close(); }, Answer::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checked.clear();
        AuthorizationPanel panel(kCommand, "admin", checker());
        DispatchQueue::main().async([&] {
            ASSERT_EQ(AuthorizationPanel::running(), &panel);
            EXPECT_EQ(panel.passwordField()->echoMode(), QLineEdit::Password);
            // A later try works because the first two wrong ones leave the panel up.
            for (const auto& [name, password] : c.tries) type(panel, name, password);
            // With no further step the last try has already ended the panel, and the checks below
            // need it still up.
            if (!c.then) return;
            EXPECT_EQ(panel.problemLabel()->isVisible(), !c.tries.empty());
            // A wrong try clears the password; in the closed case nothing was typed.
            EXPECT_TRUE(panel.passwordField()->text().isEmpty());
            saveScreen(*panel.window(), std::string("AuthorizationPanel-") + c.name);
            c.then(panel);
        });
        EXPECT_EQ(panel.run(), c.expected);
        // Equal lists mean that each try was checked once, in order, and that cancelling or
        // closing checked nothing more.
        EXPECT_EQ(checked, c.tries);
        EXPECT_FALSE(panel.window()->isVisible());
        EXPECT_EQ(AuthorizationPanel::running(), nullptr);
    }
}

// Typed into the password field, as a person does, and ended with a key.
TEST_F(AuthorizationPanelTest, ReturnInThePasswordFieldAsksAndEscapeCancels) {
    using Try = std::pair<std::string, std::string>;
    struct Case {
        Qt::Key key;
        Answer expected;
        std::vector<Try> checked;
    };
    // Only the password is typed, so the name checked is the suggested admin. Key_Return is the
    // main key and Key_Enter the one on the keypad. Escape leaves before anything is checked.
    const Case cases[] = {
        {Qt::Key_Return, Answer::Granted, {{"admin", "s3cret"}}},
        {Qt::Key_Enter, Answer::Granted, {{"admin", "s3cret"}}},
        {Qt::Key_Escape, Answer::Cancelled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        checked.clear();
        AuthorizationPanel panel(kCommand, "admin", checker());
        DispatchQueue::main().async([&] {
            QTest::keyClicks(panel.passwordField(), "s3cret");
            QTest::keyClick(panel.passwordField(), c.key);
        });
        EXPECT_EQ(panel.run(), c.expected);
        EXPECT_EQ(checked, c.checked);
    }
}

TEST_F(AuthorizationPanelTest, ShowsTheCommandAndSuggestsTheName) {
    AuthorizationPanel panel(kCommand, "admin", checker());
    DispatchQueue::main().async([&] {
        QStringList texts;
        for (auto* label : panel.window()->widget()->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(kCommand));
        EXPECT_EQ(panel.nameField()->text(), "admin");
        saveScreen(*panel.window(), "AuthorizationPanel-opened");
        // Focus is required only when the window is active, since a window system may not activate
        // it.
        EXPECT_TRUE(panel.passwordField()->hasFocus() || !panel.window()->widget()->isActiveWindow());
        panel.cancelButton()->click();
    });
    EXPECT_EQ(panel.run(), Answer::Cancelled);
}

TEST_F(AuthorizationPanelTest, PromptRunsThePanelOnTheMainThreadForAnyCaller) {
    Authorization::setPrompt(AuthorizationPanel::prompt("admin", checker()));
    // Read and written on the main thread only: the worker hands its answer over on the main queue.
    auto answer = std::make_shared<std::optional<Answer>>();
    // The panel comes up once the worker asks; virtual time then passes to this answer.
    DispatchQueue::main().asyncAfter(1s, [] {
        AuthorizationPanel* panel = AuthorizationPanel::running();
        ASSERT_NE(panel, nullptr);
        type(*panel, "admin", "s3cret");
    });
    Thread worker([answer] {
        // Blocks the worker until the panel on the main thread has been answered.
        const Answer given = Authorization::ask(kCommand);
        DispatchQueue::main().async([answer, given] { *answer = given; });
    });
    // The main thread has to keep its loop going here. The panel runs on it, so joining the worker
    // first would leave the two threads waiting for each other.
    EXPECT_TRUE(MainLoop::runUntil([&] { return answer->has_value(); }, 10s));
    worker.join();
    EXPECT_EQ(*answer, Answer::Granted);
    EXPECT_EQ(checked.size(), 1u);
    EXPECT_TRUE(onMainThread);
}

}  // namespace
