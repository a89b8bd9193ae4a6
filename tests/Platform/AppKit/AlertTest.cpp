/*
 * Drives modal alerts from inside their own event loop. runModal() does not return until the alert
 * is answered, so each test first queues a block on the main queue; it runs while the alert is up,
 * checks it and then answers it. What the alert leaves behind is checked after the return.
 */
#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "tests/fixtures/KeyPresses.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/ShownText.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

using AlertTest = QtAppTest;

QStringList labelTexts(const NSAlert& alert) {
    QStringList texts;
    for (auto* label : alert.window()->widget()->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

TEST_F(AlertTest, AnswersWithTheButtonPressed) {
    struct Case {
        std::function<void(NSAlert&)> answer;
        NSModalResponse expected;
    };
    // Button responses follow the order of adding, so Erase is the first and Cancel the second.
    // Return goes to the default button and Escape to Cancel; closing the window chooses neither
    // and gives NSModalResponseAbort.
    const Case cases[] = {
        {[](NSAlert& a) { a.buttons()[0]->click(); }, NSAlertFirstButtonReturn},
        {[](NSAlert& a) { a.buttons()[1]->click(); }, NSAlertSecondButtonReturn},
        {[](NSAlert& a) { a.window()->widget()->close(); }, NSModalResponseAbort},
        {[](NSAlert& a) { pressKey(*a.window(), Qt::Key_Return); }, NSAlertFirstButtonReturn},
        {[](NSAlert& a) { pressKey(*a.window(), Qt::Key_Escape); }, NSAlertSecondButtonReturn},
    };
    for (const Case& c : cases) {
        NSAlert alert;
        alert.setMessageText("Erase the camera?");
        alert.setInformativeText("All data will be permanently erased.");
        alert.addButtonWithTitle("Erase");
        alert.addButtonWithTitle("Cancel");
        // Must be queued before runModal(), which blocks. Capturing by reference works because
        // that call keeps this frame alive while the block runs.
        DispatchQueue::main().async([&] {
            ASSERT_EQ(NSAlert::runningAlert(), &alert);
            EXPECT_EQ(NSApplication::shared().modalWindow(), alert.window().get());
            EXPECT_TRUE(alert.buttons()[0]->isDefault());
            EXPECT_EQ(labelTexts(alert), (QStringList{"Erase the camera?", "All data will be permanently erased."}));
            saveScreen(*alert.window(), "NSAlert-two-buttons");
            c.answer(alert);
        });
        EXPECT_EQ(alert.runModal(), c.expected);
        EXPECT_FALSE(alert.window()->isVisible());
        EXPECT_EQ(NSAlert::runningAlert(), nullptr);
    }
}

TEST_F(AlertTest, WithoutButtonsOffersOK) {
    NSAlert alert;
    alert.setMessageText("Fail");
    DispatchQueue::main().async([&] {
        // No button was added, yet one is there by the time the alert runs. The informative text
        // was never set and gets no label.
        ASSERT_EQ(alert.buttons().size(), 1u);
        EXPECT_EQ(alert.buttons()[0]->text(), "OK");
        EXPECT_EQ(labelTexts(alert), QStringList{"Fail"});
        EXPECT_EQ(alert.window()->title(), "");
        pressKey(*alert.window(), Qt::Key_Escape);  // no Cancel button: the alert stays
        EXPECT_TRUE(alert.window()->isVisible());
        // Ends the modal run, which the Escape above left going.
        pressKey(*alert.window(), Qt::Key_Return);
    });
    EXPECT_EQ(alert.runModal(), NSAlertFirstButtonReturn);
}

// Texts from elsewhere (a tool's output, say) are shown as they are.
TEST_F(AlertTest, ShowsItsTextsAsTyped) {
    NSAlert alert;
    // QLabel by default guesses whether its text is rich, so markup like this would be drawn as
    // bold type or a link unless the alert prevents it.
    alert.setMessageText("<b>Fail</b>");
    alert.setInformativeText(R"(kextload: <a href="http://h">/Library/Extensions</a>)");
    DispatchQueue::main().async([&] {
        for (auto* label : alert.window()->widget()->findChildren<QLabel*>())
            EXPECT_TRUE(showsTextAsTyped(*label)) << label->text().toStdString();
        alert.buttons()[0]->click();
    });
    alert.runModal();
}

}  // namespace
