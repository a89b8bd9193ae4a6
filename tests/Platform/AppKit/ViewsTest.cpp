/*
 * Checks AppKit-like widgets by what a user would see or cause: positions in a stack, clicks on a
 * label, pixels of a drawn button, a clamped progress value and a window's background. The tests
 * run on the QtAppTest fixture and share two helpers, one that sends a mouse click and one that
 * makes a test image. Where a position or pixel is checked, the widget is sized first, because the
 * expected numbers follow from that size. The last test only builds a grid of controls and saves a
 * picture of it.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSClickGestureRecognizer.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSStackView.h"
#include "Platform/AppKit/NSTableCellView.h"
#include "Platform/AppKit/NSWindow.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

namespace {

// Sends a left press and release straight to the widget with sendEvent, which returns after
// delivery, so a caller can check the effect on the next line. The release names the left button
// as its cause but lists no buttons as still held, as Qt reports a real release.
void click(QWidget& widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
}

// A black disc that fills its 20 by 20 rectangle and leaves the corners unpainted. Black matters:
// a red or blue disc on screen can only have got its colour from the button's tint.
std::shared_ptr<NSImage> disc() {
    return std::make_shared<NSImage>(QSizeF(20, 20), [](QPainter& painter, const QRectF& rect) {
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(rect);
    });
}

using ViewsTest = QtAppTest;

TEST_F(ViewsTest, HiddenArrangedViewsTakeNoRoomInAStack) {
    NSStackView stack(NSUserInterfaceLayoutOrientation::horizontal);
    stack.setSpacing(10);
    stack.setDistribution(NSStackViewDistribution::gravityAreas);
    QLabel* views[3];
    for (QLabel*& view : views) {
        view = new QLabel("view");
        view->setFixedSize(40, 20);
        stack.addArrangedSubview(view);
    }
    // The three views need 3 * 40 + 2 * 10 = 140 pixels, so 160 are left over. The expected
    // positions hold only if that room is not spread between the views.
    stack.resize(300, 30);
    stack.show();
    // Delivers the events Qt has queued, layout requests among them, before positions are read.
    QCoreApplication::sendPostedEvents();
    // Two views and two gaps come before the third one: 2 * (40 + 10) = 100. With the middle view
    // hidden, one view and one gap remain, which gives 50.
    EXPECT_EQ(views[2]->x(), 100);
    views[1]->hide();
    // Hiding a widget only asks for a new layout later; activating the layout applies it now.
    stack.layout()->activate();
    EXPECT_EQ(views[2]->x(), 50);
    // Hiding takes away the room but not the membership: the hidden view still counts as arranged.
    EXPECT_EQ(stack.arrangedSubviews().size(), 3u);
}

TEST_F(ViewsTest, ClickGestureRunsItsActionWhileAttachedAndEnabled) {
    QLabel link("Forgot Password?");
    link.resize(140, 20);
    int clicks = 0;
    // The action holds references to the label and the counter, so both are declared before the
    // recognizer and outlive it.
    NSClickGestureRecognizer recognizer([&](NSClickGestureRecognizer& sender) {
        EXPECT_EQ(sender.view(), &link);
        ++clicks;
    });
    click(link, {5, 5});
    EXPECT_EQ(clicks, 0);
    NSClickGestureRecognizer::addGestureRecognizer(link, recognizer);
    click(link, {5, 5});
    EXPECT_EQ(clicks, 1);
    // The recognizer stays attached here, so the unchanged count comes from the disabled label
    // alone.
    link.setEnabled(false);
    click(link, {5, 5});
    EXPECT_EQ(clicks, 1);
    // Enabled again before the recognizer is removed; otherwise the last click would be ignored
    // for the wrong reason.
    link.setEnabled(true);
    NSClickGestureRecognizer::removeGestureRecognizer(link, recognizer);
    click(link, {5, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(recognizer.view(), nullptr);
}

TEST_F(ViewsTest, ImageButtonDrawsItsImageInTheTintColour) {
    NSButton button;
    button.setImage(disc());
    button.setBordered(false);
    button.setContentTintColor(NSColor::redColor());
    button.resize(20, 20);
    const QImage drawn = renderWidget(button);
    EXPECT_EQ(drawn.pixelColor(10, 10), QColor(Qt::red));
    // The corner pixel lies about 13 pixels from the disc's centre, outside its radius of 10. It
    // stays transparent only if the borderless button paints no background.
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);
    // Stretched on both axes, the disc becomes 40 wide and covers x = 37 at mid height. Kept round
    // and centred, it would span only 10 to 30 and miss that pixel.
    button.setImageScaling(NSImageScaling::axesIndependently);
    button.resize(40, 20);
    EXPECT_EQ(renderWidget(button).pixelColor(37, 10), QColor(Qt::red));
}

TEST_F(ViewsTest, ProgressIndicatorValueStaysInItsRange) {
    NSProgressIndicator bar(NSProgressIndicatorStyle::bar);
    bar.setIndeterminate(false);
    // The maximum is set before the value, so 80 is cut to 50. No minimum is set, so -3 is raised
    // to the default lower bound, 0.
    bar.setMaxValue(50);
    bar.setDoubleValue(80);
    EXPECT_EQ(bar.doubleValue(), 50);
    bar.setDoubleValue(-3);
    EXPECT_EQ(bar.doubleValue(), 0);
}

TEST_F(ViewsTest, WindowBackgroundShowsAroundItsContent) {
    auto window = std::make_shared<NSWindow>();
    auto* content = new QWidget;
    content->setFixedSize(40, 40);
    window->setContentView(content);
    // The divisor is a double on purpose: with integers 236 / 255 would be 0 and the colour black.
    window->setBackgroundColor(NSColor::colorWithRed(236 / 255.0, 236 / 255.0, 236 / 255.0, 1));
    window->setTitlebarAppearsTransparent(true);
    EXPECT_TRUE(window->titlebarAppearsTransparent());
    window->setContentSize({120, 80});
    window->makeKeyAndOrderFront();
    // This pixel is 10 from the right and bottom edges of the 120 by 80 area, clear of a 40 by 40
    // content view that sits at the top left or in the centre.
    EXPECT_EQ(window->widget()->grab().toImage().pixelColor(110, 70), QColor(236, 236, 236));
    window->close();
}

// Every control in its states, for a person to look at.
TEST_F(ViewsTest, ControlsInTheirStates) {
    QWidget window;
    auto* grid = new QGridLayout(&window);
    int row = 0;
    // Puts a caption and its control in the same row; the row number grows only in the second
    // call, after the caption has used it. The grid hands both widgets to the window, which
    // deletes them.
    auto add = [&](const QString& caption, QWidget* control) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(control, row++, 1);
    };
    auto* push = NSButton::buttonWithTitle("OK");
    push->setKeyEquivalent("\r");
    push->setHighlighted(true);
    add("push, Return", push);
    auto* disabled = NSButton::buttonWithTitle("Cancel");
    disabled->setEnabled(false);
    add("push, disabled", disabled);
    auto* image = new NSButton;
    image->setImage(disc());
    image->setBordered(false);
    image->setContentTintColor(NSColor::systemBlueColor());
    add("image, tinted", image);
    auto* checked = new QCheckBox("Quick Formatting");
    checked->setChecked(true);
    add("check box, on", checked);
    add("check box, off", new QCheckBox("Leader"));
    auto* radios = new NSStackView(NSUserInterfaceLayoutOrientation::horizontal);
    auto* on = new QRadioButton("ON");
    radios->addArrangedSubview(new QRadioButton("OFF"));
    radios->addArrangedSubview(on);
    on->setChecked(true);
    add("radios", radios);
    auto* spinner = new NSProgressIndicator;
    spinner->startAnimation();
    add("spinner", spinner);
    auto* busy = new NSProgressIndicator(NSProgressIndicatorStyle::bar);
    busy->startAnimation();
    add("bar, busy", busy);
    auto* half = new NSProgressIndicator(NSProgressIndicatorStyle::bar);
    half->setIndeterminate(false);
    // No maximum is set, so the caption's 40% relies on the default range.
    half->setDoubleValue(40);
    add("bar, 40%", half);
    auto* cell = new NSTableCellView;
    cell->textField()->setText("Video Resolution");
    add("table cell", cell);
    window.show();
    // The test states no expectation of its own; the saved picture is its result.
    saveScreen(window, "Controls-in-their-states");
}

}  // namespace
