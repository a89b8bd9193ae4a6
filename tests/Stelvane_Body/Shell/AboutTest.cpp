/*
 * Checks the About window: its texts and colours, the OK button's look under the pointer, and the
 * preview of the statement document. The assets and the scene are registered once for the suite,
 * before a window can be made from the storyboard. Every test then gets a fresh controller with
 * its window already showing, and TearDown closes that window again, even where the test has
 * closed it.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSTrackingArea.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/QuickLook/QLPreviewPanel.h"
#include "Stelvane_Body/Shell/About.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>

namespace {

class AboutTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        AssetCatalog::registerAssets();
        About::registerScene(NSStoryboard::storyboardWithName("Main"));
    }
    void SetUp() override {
        controller = NSStoryboard::storyboardWithName("Main").instantiateController<NSWindowController>("About");
        // The raw pointer is valid only while controller lives, since the controller holds the
        // view. It is null if the scene produced another type.
        about = dynamic_cast<About*>(controller->contentViewController());
        controller->showWindow();
    }
    void TearDown() override { controller->close(); }

    std::shared_ptr<NSWindowController> controller;
    About* about = nullptr;
};

TEST_F(AboutTest, ShowsTheVersionAndTheNoticeEachTimeItAppears) {
    ASSERT_NE(about, nullptr);
    // The second round shows that the texts are filled on every appearance and not only when the
    // view is first made.
    for (int opening = 0; opening < 2; ++opening) {
        EXPECT_EQ(controller->window()->title(), "");
        EXPECT_EQ(about->CurrentVersionField->text().toStdString(), "Version " + *Bundle::main()->shortVersion());
        EXPECT_EQ(about->Copyright->text().toStdString(), LocalizedString::Copyright::text());
        EXPECT_EQ(CALayer::layerOf(*about->view())->backgroundColor(), NSColor::colorNamed("AboutViewControllerBgColor"));
        const CALayer& ok = *CALayer::layerOf(*about->okBtn);
        EXPECT_EQ(ok.borderWidth(), 1);
        EXPECT_EQ(ok.borderColor(), NSColor::lightGrayColor());
        const auto areas = NSTrackingArea::trackingAreas(*about->okBtn);
        ASSERT_FALSE(areas.isEmpty());
        // Only the last tracking area is examined, as the button may carry others before it.
        EXPECT_EQ(areas.back()->options(), 0x81u);
        EXPECT_EQ(areas.back()->owner(), about);
        saveScreen(*controller->window(), "About");
        controller->close();
        // Emptied while the window is closed, so the version seen in the next round must have been
        // written anew.
        about->CurrentVersionField->clear();
        controller->showWindow();
    }
}

TEST_F(AboutTest, OKButtonTurnsBlueUnderThePointer) {
    // The pointer is simulated by sending Qt events straight to the button, so the test does not
    // depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(about->okBtn, &enter);
    const CALayer& ok = *CALayer::layerOf(*about->okBtn);
    // The division uses 255.0 because 122 / 255 in whole numbers would be 0.
    EXPECT_EQ(ok.backgroundColor(), NSColor::colorWithRed(0, 122 / 255.0, 1.0, 1));
    // The border keeps its width and only turns clear, so leaving has just the colour to restore.
    EXPECT_EQ(ok.borderWidth(), 1);
    EXPECT_EQ(ok.borderColor(), NSColor::clearColor());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(about->okBtn, &leave);
    EXPECT_EQ(ok.backgroundColor(), NSColor::clearColor());
    EXPECT_EQ(ok.borderColor(), NSColor::lightGrayColor());

    about->okBtn->click();
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(AboutTest, StatementIsTheOnePreviewItem) {
    about->openFileWithSender();
    QLPreviewPanel& panel = *QLPreviewPanel::sharedPreviewPanel();
    EXPECT_TRUE(panel.window()->isVisible());
    EXPECT_EQ(panel.numberOfPreviewItems(), 1);
    // Stops the test here if there is no item, as the next lines dereference it.
    ASSERT_TRUE(panel.currentPreviewItem());
    EXPECT_EQ(panel.currentPreviewItem()->filename(), "Statement.txt");
    // Index 5 lies beyond the single item and still yields that item: the index is not used to
    // choose.
    EXPECT_EQ(about->previewPanelPreviewItemAtIndex(panel, 5), *panel.currentPreviewItem());
    EXPECT_TRUE(panel.shownText().starts_with("Stelvane Body Trevallo\nStatement of use and privacy"));
    EXPECT_EQ(panel.window()->title(), "Statement.txt");
    // The panel is shared by the whole process, so it is closed here and not left open for later
    // tests.
    panel.window()->close();
}

}  // namespace
