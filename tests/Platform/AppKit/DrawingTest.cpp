/*
 * Checks colours, named images, layers, layer animations and the display pass of views, mostly by
 * rendering a widget to an image and reading single pixels. The display pass is the step that
 * calls drawRect on views marked as needing it, apart from Qt's own paint. CountingView counts
 * those calls, so the tests can tell which views drew, how often, and whether a draw happened
 * inside a paint. Changes to a layer can mark its view again, which ties the two halves together.
 */
#include "Platform/AppKit/CABasicAnimation.h"
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSView.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace {

using DrawingTest = QtAppTest;

TEST_F(DrawingTest, ColoursKeepTheirComponentsAndSpace) {
    const NSColor grey = NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1);
    EXPECT_EQ(grey, NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1));
    // The same four numbers in the calibrated space compare unequal, so equality covers the colour
    // space as well as the components.
    EXPECT_NE(grey, NSColor::colorWithCalibratedRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1));
    EXPECT_EQ(NSColor::systemBlueColor().qColor(), QColor(0, 122, 255));
    EXPECT_EQ(NSColor::clearColor().alphaComponent(), 0);

    EXPECT_EQ(NSColor::colorNamed("NoSuchColor"), std::nullopt);
    NSColor::registerColorNamed("DrawingTestColor", grey);
    EXPECT_EQ(NSColor::colorNamed("DrawingTestColor"), grey);
}

TEST_F(DrawingTest, NamedImageIsOneObjectDrawnToFit) {
    EXPECT_EQ(NSImage::imageNamed("NoSuchImage"), nullptr);
    NSImage::registerImageNamed("DrawingTestImage", std::make_shared<NSImage>(QSizeF(10, 10), [](QPainter& p, const QRectF& r) {
                                    p.fillRect(r, Qt::red);
                                }));
    auto image = NSImage::imageNamed("DrawingTestImage");
    ASSERT_NE(image, nullptr);
    // This compares pointers, not pictures: both lookups must hand out the one registered object.
    EXPECT_EQ(image, NSImage::imageNamed("DrawingTestImage"));
    EXPECT_EQ(image->name(), "DrawingTestImage");

    NSImageView view;
    view.setImage(image);
    EXPECT_EQ(view.sizeHint(), QSize(10, 10));
    view.resize(60, 40);  // a 40 x 40 square in the middle
    const QImage drawn = renderWidget(view);
    // The 10 x 10 image grows by 4 to the height of 40, which leaves (60 - 40) / 2 = 10 pixels
    // free on either side. It covers x 10 to 49, so 12 and 47 are red while 7 and 53 stay
    // transparent.
    EXPECT_EQ(drawn.pixelColor(12, 20), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(47, 20), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(7, 20).alpha(), 0);
    EXPECT_EQ(drawn.pixelColor(53, 20).alpha(), 0);
}

TEST_F(DrawingTest, LayerPaintsBackgroundAndInnerBorderUnderTheView) {
    QWidget view;
    view.resize(40, 20);
    // layerOf only looks, and gives null while the view has no layer; layerFor makes one on first
    // use and returns that same object afterwards.
    EXPECT_EQ(CALayer::layerOf(view), nullptr);
    CALayer& layer = CALayer::layerFor(view);
    EXPECT_EQ(&CALayer::layerFor(view), &layer);
    EXPECT_EQ(CALayer::layerOf(view), &layer);
    layer.setBackgroundColor(NSColor::redColor());
    layer.setBorderWidth(2);
    layer.setBorderColor(NSColor::blueColor());
    const QImage drawn = renderWidget(view);
    // The border lies inside the edge: with width 2 it takes x 0 and 1, and x 3 already shows the
    // background.
    EXPECT_EQ(drawn.pixelColor(0, 10), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(1, 10), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(3, 10), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(20, 10), QColor(Qt::red));

    // No background and a border of width 0 paint nothing, even though the border colour is still
    // set.
    layer.setBackgroundColor(std::nullopt);
    layer.setBorderWidth(0);
    EXPECT_EQ(renderWidget(view).pixelColor(20, 10).alpha(), 0);
}

// Counts its display passes and notes whether one ran inside a paint.
class CountingView : public NSView {
public:
    using NSView::NSView;
    int passes = 0;
    bool passInsidePaint = false;

protected:
    void drawRect(const QRectF& dirtyRect) override {
        ++passes;
        // Once true it stays true, so a later pass outside a paint cannot hide an earlier one
        // inside it.
        passInsidePaint = passInsidePaint || paintingActive();
        // A pass hands over the view's whole rectangle, never a smaller dirty part.
        EXPECT_EQ(dirtyRect, QRectF(rect()));
    }
};

TEST_F(DrawingTest, DisplayPassRunsOnceWhenNeededOuterViewFirst) {
    CountingView outer;
    auto* inner = new CountingView(&outer);
    outer.resize(40, 30);
    outer.displayIfNeeded();
    EXPECT_EQ(outer.passes, 1);
    EXPECT_EQ(inner->passes, 1);
    EXPECT_FALSE(outer.needsDisplay());

    // The first pass cleared the marks, so a second call with nothing changed draws nothing.
    outer.displayIfNeeded();
    EXPECT_EQ(outer.passes, 1);

    inner->setNeedsDisplay(true);
    // The static form takes the root of a widget tree. It must reach the marked inner view
    // although outer itself needs no drawing, and outer must not be drawn along with it.
    NSView::displayIfNeeded(outer);
    EXPECT_EQ(outer.passes, 1);
    EXPECT_EQ(inner->passes, 2);
    EXPECT_FALSE(outer.passInsidePaint || inner->passInsidePaint);
}

TEST_F(DrawingTest, WindowRepaintRunsThePassBeforeItPaints) {
    QWidget window;
    auto* view = new CountingView(&window);
    view->resize(20, 20);
    window.resize(40, 40);
    window.show();
    // The repaint arrives through the event loop, so events are pumped until the count moves. The
    // limit of 20 turns makes a missing pass fail the assertion below instead of hanging the test.
    for (int turn = 0; turn < 20 && view->passes == 0; ++turn) QCoreApplication::processEvents();
    ASSERT_EQ(view->passes, 1);
    view->setNeedsDisplay(true);
    for (int turn = 0; turn < 20 && view->passes == 1; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(view->passes, 2);
    EXPECT_FALSE(view->passInsidePaint);
}

// Like a table cell put aside for reuse, whose camera may be gone.
TEST_F(DrawingTest, AHiddenViewIsDrawnOnlyOnceShown) {
    CountingView outer;
    auto* set = new CountingView(&outer);
    auto* inner = new CountingView(set);
    outer.resize(40, 30);
    set->hide();
    outer.displayIfNeeded();
    EXPECT_EQ(outer.passes, 1);
    EXPECT_EQ(set->passes, 0);
    EXPECT_EQ(inner->passes, 0) << "inside a hidden view";
    // The inner view is not hidden itself, but its parent is. The skipped pass must leave its mark
    // in place, or it would stay undrawn once the parent is shown.
    EXPECT_TRUE(inner->needsDisplay());

    set->show();
    outer.displayIfNeeded();
    EXPECT_EQ(set->passes, 1);
    EXPECT_EQ(inner->passes, 1);
}

// Like a table cell that refreshes its look each time it draws.
class LayerStylingView : public CountingView {
public:
    using CountingView::CountingView;

protected:
    void drawRect(const QRectF& dirtyRect) override {
        CountingView::drawRect(dirtyRect);
        // These setters run during the view's own display pass. They may mark the view again only
        // when a value really changes; otherwise each pass would ask for the next without end.
        CALayer& layer = CALayer::layerFor(*this);
        layer.setBackgroundColor(NSColor::whiteColor());
        layer.setCornerRadius(4);
        layer.setBorderWidth(1);
        layer.setBorderColor(NSColor::systemBlueColor());
    }
};

TEST_F(DrawingTest, SettingTheLayersLookAgainFromItsOwnDrawingDrawsNoMore) {
    LayerStylingView view;
    view.resize(20, 20);
    view.displayIfNeeded();  // the first pass gives the layer its look
    view.displayIfNeeded();
    // The first pass changes the layer and so marks the view again, which gives the second pass.
    // That one sets equal values and marks nothing, so the third call leaves the count at 2.
    ASSERT_EQ(view.passes, 2);
    view.displayIfNeeded();
    EXPECT_EQ(view.passes, 2);
    EXPECT_FALSE(view.needsDisplay());

    // A colour that differs from the present one does mark the view, so the setter has not simply
    // stopped marking.
    CALayer::layerFor(view).setBackgroundColor(NSColor::blackColor());
    EXPECT_TRUE(view.needsDisplay());
}

TEST_F(DrawingTest, LayerKeepsItsAnimationsAsAList) {
    QWidget view;
    CALayer& layer = CALayer::layerFor(view);
    auto pulse = CABasicAnimation::animationWithKeyPath("opacity");
    pulse.fromValue = 1.0;
    pulse.toValue = 0.0;
    pulse.duration = 1.0;
    pulse.autoreverses = true;
    pulse.repeatCount = HUGE_VALF;
    pulse.timingFunction = CAMediaTimingFunctionName::EaseIn;
    // An animation without a key joins the list, but animationKeys() leaves it out, as the check
    // below shows with one key for two animations.
    layer.addAnimation(pulse, std::nullopt);
    auto charging = CABasicAnimation::animationWithKeyPath("contents");
    layer.addAnimation(charging, "Battery_Charging");
    ASSERT_EQ(layer.animations().size(), 2U);
    EXPECT_EQ(layer.animations()[0].animation, pulse);
    EXPECT_EQ(layer.animations()[0].key, std::nullopt);
    EXPECT_TRUE(std::isinf(layer.animations()[0].animation.repeatCount));
    EXPECT_EQ(layer.animationKeys(), std::vector<std::string>{"Battery_Charging"});

    // The same key replaces; another keeps both.
    charging.duration = 2;
    layer.addAnimation(charging, "Battery_Charging");
    ASSERT_EQ(layer.animations().size(), 2U);
    ASSERT_NE(layer.animationForKey("Battery_Charging"), nullptr);
    EXPECT_EQ(layer.animationForKey("Battery_Charging")->duration, 2);
    // Removal by key leaves the animation without a key in place, so the count falls from 2 to 1;
    // removeAllAnimations takes that one too.
    layer.removeAnimationForKey("Battery_Charging");
    EXPECT_EQ(layer.animationForKey("Battery_Charging"), nullptr);
    EXPECT_EQ(layer.animations().size(), 1U);
    layer.removeAllAnimations();
    EXPECT_TRUE(layer.animations().empty());
}

TEST_F(DrawingTest, ClearedLayerContentsHideTheImageUntilItIsSetAgain) {
    auto red = std::make_shared<NSImage>(QSizeF(10, 10), [](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::red); });
    NSImageView view;
    view.resize(10, 10);
    view.setImage(red);
    CALayer& layer = CALayer::layerFor(view);
    EXPECT_EQ(renderWidget(view).pixelColor(5, 5), QColor(Qt::red));
    // Null counts as contents of the layer's own: it hides the view's image instead of falling
    // back to it.
    layer.setContents(nullptr);
    EXPECT_TRUE(layer.hasOwnContents());
    EXPECT_EQ(renderWidget(view).pixelColor(5, 5).alpha(), 0);
    layer.setContents(red->CGImageForProposedRect(nullptr, nullptr, nullptr));
    EXPECT_EQ(renderWidget(view).pixelColor(5, 5), QColor(Qt::red));
    // Setting an image on the view, even the one it already has, drops the layer's own contents.
    view.setImage(red);
    EXPECT_FALSE(layer.hasOwnContents());
    EXPECT_EQ(renderWidget(view).pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(DrawingTest, TemplateImagesTakeTheTintOthersKeepTheirColours) {
    auto shape = std::make_shared<NSImage>(QSizeF(10, 10), [](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::black); });
    NSImageView view;
    view.resize(20, 10);
    // Stretching both axes fills the full width of 20, so the pixels at x 1 and 18 are covered.
    // Scaled to fit, the square would leave 5 pixels free on either side.
    view.setImageScaling(NSImageScaling::axesIndependently);
    view.setImage(shape);
    view.setContentTintColor(NSColor::blueColor());
    EXPECT_EQ(renderWidget(view).pixelColor(1, 5), QColor(Qt::black));  // fills both axes, not a template
    shape->setTemplate(true);
    // The template flag was changed on the image and not through the view, so the view is marked
    // by hand before it is rendered again.
    view.setNeedsDisplay(true);
    EXPECT_EQ(renderWidget(view).pixelColor(1, 5), QColor(Qt::blue));
    EXPECT_EQ(renderWidget(view).pixelColor(18, 5), QColor(Qt::blue));
}

}  // namespace
