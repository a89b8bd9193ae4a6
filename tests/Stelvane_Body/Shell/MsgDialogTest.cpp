/*
 * Opens the message dialog the way its callers do and checks what it shows and how it ends. The
 * inputs travel through the globals msgDialogSuccess, msgDialogTitle and msgDialogText, which
 * open() sets before it calls showFromMainStoryboard(). That call blocks for the modal run, so the
 * block that inspects and closes the dialog is queued on the main queue first and runs inside it.
 * What it saw is copied into a Shown, and the tests assert on that copy once the dialog has gone.
 */
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "tests/fixtures/KeyPresses.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QLabel>
#include <QPushButton>

#include <optional>

namespace {

// What an opener saw of the dialog while it was up.
struct Shown {
    // Shared ownership keeps the window alive after the modal run, so a test can still ask whether
    // it is visible.
    std::shared_ptr<NSWindow> window;
    // Taken from isVisible() of the window that modalWindow() returned, so true means both modal
    // and on screen.
    bool modal = false;
    std::string windowTitle;
    std::string title;
    std::string text;
    std::shared_ptr<const NSImage> icon;
    QString ok;
    QString cancel;
};

class MsgDialogTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        AssetCatalog::registerAssets();
        MsgDialogWindowController::registerScene(NSStoryboard::storyboardWithName("Main"));
    }

    // How a person ends the dialog.
    enum class Close { okButton, cancelButton, returnKey, escapeKey };

    // Opens the dialog as its callers do and ends it.
    static Shown open(bool success, const std::string& title, std::optional<std::string> text, Close close) {
        msgDialogSuccess = success;
        msgDialogTitle = title;
        // Without a text the global is left as it was, not cleared; TextIsShownByOneOpeningOnly
        // depends on this.
        if (text) msgDialogText = *text;
        Shown shown;
        // Capturing by reference works because open() does not return before the modal run ends. A
        // failed ASSERT leaves only this block, not the test, and shown then stays empty; that is
        // why a caller checks shown.window before using it.
        DispatchQueue::main().async([&] {
            NSWindow* window = NSApplication::shared().modalWindow();
            ASSERT_NE(window, nullptr);
            auto* content = dynamic_cast<MsgDialogViewController*>(window->contentViewController().get());
            ASSERT_NE(content, nullptr);
            // Copied before the dialog is closed, so the values are those of the dialog while it
            // was up.
            shown = {std::static_pointer_cast<NSWindow>(window->shared_from_this()), window->isVisible(),
                     window->title(), content->MsgTitle->text().toStdString(), content->MsgText->text().toStdString(),
                     content->MsgIcon->image(), content->buttonOK->text(), content->buttonCancel->text()};
            saveScreen(*window, "MsgDialog-" + title + (text ? "-with-text" : ""));
            switch (close) {
                case Close::okButton: return content->buttonOK->click();
                case Close::cancelButton: return content->buttonCancel->click();
                case Close::returnKey: return pressKey(*window, Qt::Key_Return);
                case Close::escapeKey: return pressKey(*window, Qt::Key_Escape);
            }
        });
        MsgDialogWindowController::showFromMainStoryboard();
        EXPECT_EQ(NSApplication::shared().modalWindow(), nullptr) << "the caller goes on only once the run is over";
        return shown;
    }
};

TEST_F(MsgDialogTest, IconFollowsTheFlagAndBothButtonsAndTheirKeysReturnToTheCaller) {
    struct Case {
        bool success;
        Close close;
        const char* icon;
    };
    for (const Case& c : {Case{true, Close::okButton, "successIcon"}, Case{true, Close::cancelButton, "successIcon"},
                          Case{false, Close::okButton, "failIcon"}, Case{false, Close::cancelButton, "failIcon"},
                          Case{false, Close::returnKey, "failIcon"}, Case{true, Close::escapeKey, "successIcon"}}) {
        const Shown shown = open(c.success, "Fail", std::nullopt, c.close);
        ASSERT_NE(shown.window, nullptr);
        EXPECT_TRUE(shown.modal);
        EXPECT_EQ(shown.icon, NSImage::imageNamed(c.icon));
        // The line above compares pointers, and two nulls would be equal if an image name were
        // unknown.
        EXPECT_NE(shown.icon, nullptr);
        EXPECT_EQ(shown.windowTitle, "");
        EXPECT_EQ(shown.title, "Fail") << "the title is shown in the dialog, not in its title bar";
        EXPECT_EQ(shown.ok, "OK");
        EXPECT_EQ(shown.cancel, "Cancel");
        EXPECT_FALSE(shown.window->isVisible());
    }
}

// A failure dialog that sets no text after a success dialog with one.
TEST_F(MsgDialogTest, TextIsShownByOneOpeningOnly) {
    EXPECT_EQ(open(true, "Success", "Password verified!", Close::okButton).text, "Password verified!");
    // The success text could still be in msgDialogText here, since open() does not touch it; an
    // empty text shows that the first opening used it up.
    const Shown failure = open(false, "Fail", std::nullopt, Close::okButton);
    EXPECT_EQ(failure.title, "Fail");
    EXPECT_EQ(failure.text, "");
}

}  // namespace
