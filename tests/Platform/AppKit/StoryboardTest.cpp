/*
 * Registers two scenes in a storyboard and checks what instantiating them yields: the controller's
 * class, the order in which content and window load, and who owns the window. The storyboard
 * creates the controllers itself from registered types, so they report through a global event list
 * that SetUp empties before each test. A wrong identifier and a wrong class fail differently: the
 * first throws, the second gives null.
 */
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "tests/fixtures/QtAppFixture.h"

#include <string>
#include <vector>

namespace {

// Shared by the controllers of a test, since registration by type leaves no place to pass a vector
// in.
std::vector<std::string> gStoryboardEvents;

class StoryboardContent : public NSViewController {
protected:
    void viewDidLoad() override { gStoryboardEvents.push_back("content loaded"); }
};

class DialogController : public NSWindowController {
public:
    using NSWindowController::NSWindowController;
    void windowDidLoad() override {
        // The null check comes first. Asking isViewLoaded does not itself load the view, so the
        // text tells truly whether the content was ready.
        gStoryboardEvents.push_back(contentViewController() && contentViewController()->isViewLoaded() ? "windowDidLoad after content"
                                                                                           : "windowDidLoad early");
    }
};

// Never registered; it serves as the wrong type to ask for.
class OtherController : public NSWindowController {};

class StoryboardTest : public QtAppTest {
protected:
    void SetUp() override {
        gStoryboardEvents.clear();
        storyboard.registerWindowController<DialogController, StoryboardContent>("DialogWindowController");
        storyboard.registerController<StoryboardContent>("ContentViewController");
    }
    NSStoryboard& storyboard = NSStoryboard::storyboardWithName("StoryboardTest");
};

TEST_F(StoryboardTest, WindowSceneComesWithItsContentLoaded) {
    auto controller = storyboard.instantiateController<DialogController>("DialogWindowController");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(gStoryboardEvents, (std::vector<std::string>{"content loaded", "windowDidLoad after content"}));
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_EQ(controller->window()->windowController(), controller.get());
    EXPECT_NE(dynamic_cast<StoryboardContent*>(controller->contentViewController()), nullptr);
    // Instantiating loads the window but leaves showing it to the caller.
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(StoryboardTest, InstancesAreNewAndOfTheirSceneClass) {
    auto first = storyboard.instantiateControllerWithIdentifier("ContentViewController");
    auto second = storyboard.instantiateControllerWithIdentifier("ContentViewController");
    EXPECT_NE(first, second);
    EXPECT_NE(std::dynamic_pointer_cast<StoryboardContent>(first), nullptr);
    // Two controllers exist by now, yet neither has loaded its view, in contrast to the window
    // scene, which loads its content at once.
    EXPECT_TRUE(gStoryboardEvents.empty()) << "a view controller scene loads its view on first use";
    // The identifier exists, but its scene makes a DialogController, so the typed call returns
    // null instead of throwing.
    EXPECT_EQ(storyboard.instantiateController<OtherController>("DialogWindowController"), nullptr);
}

TEST_F(StoryboardTest, UnknownIdentifierIsAProgrammingError) {
    EXPECT_FALSE(storyboard.containsController("Missing"));
    EXPECT_THROW(storyboard.instantiateControllerWithIdentifier("Missing"), std::invalid_argument);
    // SetUp names no initial controller, and that case gives null too.
    EXPECT_EQ(storyboard.instantiateInitialController(), nullptr);
}

// A window controller created for a storyboard's window takes it over.
TEST_F(StoryboardTest, ControllerMadeWithTheWindowOwnsIt) {
    auto loaded = storyboard.instantiateController<DialogController>("DialogWindowController");
    {
        // Takes over the window that loaded still holds. When this scope ends, the window's link
        // becomes null; it does not go back to loaded.
        DialogController taking(loaded->window());
        EXPECT_EQ(loaded->window()->windowController(), &taking);
    }
    EXPECT_EQ(loaded->window()->windowController(), nullptr);
}

}  // namespace
