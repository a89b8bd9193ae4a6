/*
 * Sends enter and leave events to plain widgets and checks when a tracking area passes them to its
 * owner. The Owner logs the calls and remembers the area named in the latest one. What counts
 * depends on the area's rectangle, its activity option and whether the pointer was already inside.
 */
#include "Platform/AppKit/NSResponder.h"
#include "Platform/AppKit/NSTrackingArea.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QEnterEvent>

#include <string>
#include <vector>

namespace {

class Owner : public NSResponder {
public:
    void mouseEntered(const NSEvent& event) override { record("entered", event); }
    void mouseExited(const NSEvent& event) override { record("exited", event); }
    std::vector<std::string> events;
    const NSTrackingArea* area = nullptr;

private:
    void record(const char* what, const NSEvent& event) {
        events.push_back(what);
        // The address is kept for comparison only; Owner does not own the area.
        area = &event.trackingArea();
    }
};

class TrackingAreaTest : public QtAppTest {
protected:
    static void enter(QWidget& view, QPointF at) {
        // The first two positions are local and window coordinates, equal here because the views
        // are top-level widgets.
        QEnterEvent event(at, at, view.mapToGlobal(at));
        QApplication::sendEvent(&view, &event);
    }
    static void leave(QWidget& view) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&view, &event);
    }
};

TEST_F(TrackingAreaTest, OwnerHearsEachEntryAndExitOnce) {
    QWidget button;
    button.resize(80, 30);
    Owner owner;
    auto* area = NSTrackingArea::addTrackingArea(button, button.rect(), NSTrackingMouseEnteredAndExited |
                                                                           NSTrackingActiveAlways, &owner);
    // 0x01 for entered and exited, combined with 0x80 for active always.
    EXPECT_EQ(area->options(), 0x81u);
    enter(button, {10, 10});
    // The pointer is already inside, so a second enter reports nothing; nor does the second leave
    // below.
    enter(button, {12, 10});
    leave(button);
    leave(button);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"entered", "exited"}));
    EXPECT_EQ(owner.area, area);
    EXPECT_EQ(NSTrackingArea::trackingAreas(button), QList<NSTrackingArea*>{area});

    NSTrackingArea::removeTrackingArea(area);
    enter(button, {10, 10});
    // The count stays at the two earlier events, so the removed area no longer reports.
    EXPECT_EQ(owner.events.size(), 2u);
    EXPECT_TRUE(NSTrackingArea::trackingAreas(button).isEmpty());
}

TEST_F(TrackingAreaTest, RectAndActivityDecideWhatCounts) {
    QWidget view;
    view.resize(100, 40);
    Owner outsideRect;
    Owner keyWindowOnly;
    NSTrackingArea::addTrackingArea(view, QRectF(0, 0, 50, 40), NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways,
                                    &outsideRect);
    // 0x221: only while the window is the key window; the bounds, whatever the rect said.
    NSTrackingArea::addTrackingArea(view, QRectF(), NSTrackingMouseEnteredAndExited | NSTrackingActiveInKeyWindow |
                                                        NSTrackingInVisibleRect, &keyWindowOnly);
    // x = 75 is inside the view, 100 wide, but outside the first area's 0 to 50. Having never
    // entered, it reports no exit either.
    enter(view, {75, 20});
    leave(view);
    EXPECT_TRUE(outsideRect.events.empty());
    EXPECT_TRUE(keyWindowOnly.events.empty()) << "the window was never shown";

    view.show();
    view.activateWindow();
    // Makes the view the active window without waiting for the window system.
    QApplication::setActiveWindow(&view);
    enter(view, {75, 20});
    // The area was given an empty rectangle, but the visible-rect option replaces it with the
    // view's bounds, so 75 now counts.
    EXPECT_EQ(keyWindowOnly.events, std::vector<std::string>{"entered"});
    view.hide();
}

}  // namespace
