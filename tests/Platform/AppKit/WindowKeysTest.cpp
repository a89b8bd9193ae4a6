/*
 * Checks which control a key press ends up at in a dialog: the Return and Escape buttons, the
 * close box, or none. Each case builds a fresh Dialog, which appends the name of whatever was
 * triggered to one list, shared by its buttons and its window delegate. The focus is set first,
 * then the case changes the dialog, then the key is pressed and the list compared. A second test
 * checks that the default look follows the key equivalent.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowDelegate.h"
#include "tests/fixtures/KeyPresses.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Notes the closing of a window in the same list the buttons write to. It keeps only a reference,
// so the list must outlive it.
class CloseRecorder : public NSWindowDelegate {
public:
    explicit CloseRecorder(std::vector<std::string>& done) : done_(done) {}
    void windowWillClose(const Notification&) override { done_.push_back("closed"); }

private:
    std::vector<std::string>& done_;
};

// A window with a field, a text view, a push button Qt draws as its default
// one (no key equivalent), Cancel (Escape) and OK (Return); what a key did is
// written down.
class Dialog {
public:
    // The members below are already built when this body runs; it lays them out and connects them.
    // From then on the widgets belong to the window's content, which is why nothing here deletes
    // them.
    Dialog() {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(field);
        layout->addWidget(textView);
        layout->addWidget(qtDefault);
        layout->addWidget(cancel);
        layout->addWidget(ok);
        // Makes this button a rival of OK for Return. No case expects its entry, so a Return that
        // lands here fails the test.
        qtDefault->setDefault(true);
        QObject::connect(qtDefault, &QPushButton::clicked, [this] { done.push_back("Qt's default"); });
        QObject::connect(ok, &NSButton::clicked, [this] { done.push_back("OK"); });
        QObject::connect(cancel, &NSButton::clicked, [this] { done.push_back("Cancel"); });
        window->setContentView(content);
        window->setDelegate(closes);
        window->makeKeyAndOrderFront();
    }
    // Takes this case's window off the screen before the next case opens its own.
    ~Dialog() { window->orderOut(); }

    // Must stay above the recorder: members are built in this order, and the recorder takes a
    // reference to the list. Destruction runs the other way, so the list also goes last.
    std::vector<std::string> done;
    std::shared_ptr<CloseRecorder> closes = std::make_shared<CloseRecorder>(done);
    std::shared_ptr<NSWindow> window = std::make_shared<NSWindow>();
    QLineEdit* field = new QLineEdit;
    QPlainTextEdit* textView = new QPlainTextEdit;
    QPushButton* qtDefault = new QPushButton("Qt's");
    NSButton* ok = NSButton::buttonWithTitle("OK", NSButton::kReturnKey);
    NSButton* cancel = NSButton::buttonWithTitle("Cancel", NSButton::kEscapeKey);
};

using WindowKeysTest = QtAppTest;

// The key goes to the control with the focus, as a person's does; the window
// gets what the control leaves.
TEST_F(WindowKeysTest, ReturnEscapeAndCtrlWReachTheirButtonsOrTheCloseBox) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Runs after the text field has received the focus, so it can move the focus elsewhere as
        // well as change a button.
        std::function<void(Dialog&)> prepare;
        std::vector<std::string> expected;
    };
    const auto none = [](Dialog&) {};
    // An empty list means that nothing was triggered. With OK disabled, Return does not pass on to
    // Cancel or to Qt's default button; in the text view it is left to the text. With the focus on
    // Cancel, Return still presses OK: the key equivalent wins over the focus.
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, none, {"OK"}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, none, {"OK"}},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, none, {"Cancel"}},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, none, {"closed"}},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, none, {}},
        {"Return, OK disabled", Qt::Key_Return, Qt::NoModifier, [](Dialog& d) { d.ok->setEnabled(false); }, {}},
        {"Escape, no Cancel button", Qt::Key_Escape, Qt::NoModifier, [](Dialog& d) { d.cancel->hide(); }, {}},
        {"Escape, Cancel without Escape", Qt::Key_Escape, Qt::NoModifier,
         [](Dialog& d) { d.cancel->setKeyEquivalent(""); }, {}},
        {"Return in a text view", Qt::Key_Return, Qt::NoModifier, [](Dialog& d) { d.textView->setFocus(); }, {}},
        {"Return on Cancel", Qt::Key_Return, Qt::NoModifier, [](Dialog& d) { d.cancel->setFocus(); }, {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog dialog;
        dialog.field->setFocus();
        c.prepare(dialog);
        pressKey(*dialog.window, c.key, c.modifiers);
        // Compares the whole list, so a second or unwanted action fails too.
        EXPECT_EQ(dialog.done, c.expected);
        // Only the case that expects "closed" may lose its window; the buttons themselves leave it
        // open.
        EXPECT_EQ(dialog.window->isVisible(), c.expected != std::vector<std::string>{"closed"});
    }
}

TEST_F(WindowKeysTest, TheReturnButtonIsDrawnAsTheDefaultOne) {
    Dialog dialog;
    EXPECT_TRUE(dialog.ok->isDefault());
    EXPECT_FALSE(dialog.cancel->isDefault());
    // Clearing the key equivalent has to take the default look away at once, without the window
    // being shown again.
    dialog.ok->setKeyEquivalent("");
    EXPECT_FALSE(dialog.ok->isDefault());
}

}  // namespace
