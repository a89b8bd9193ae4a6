/*
 * Tests animations at three levels: the arithmetic from elapsed time to progress, the values a
 * layer presents, and the pixels drawn. An animation is added to the square's layer,
 * MainLoop::runFor moves the time on, and the result is read from presentation() or from a grab of
 * the window. The shared CAAnimationTimer is expected to run just while a drawn animation is on
 * screen. Finished animations leave the layer, whose own values then show again.
 */
#include "Platform/AppKit/CAAnimationTimer.h"
#include "Platform/AppKit/CABasicAnimation.h"
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/Foundation/MainLoop.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <cmath>

namespace {

using namespace std::chrono_literals;

// One second and a linear curve make progress equal to the elapsed seconds, which keeps the
// expected values easy to derive.
CABasicAnimation animation(const std::string& keyPath, CAAnimationValue from, CAAnimationValue to) {
    auto made = CABasicAnimation::animationWithKeyPath(keyPath);
    made.fromValue = std::move(from);
    made.toValue = std::move(to);
    made.duration = 1;
    made.timingFunction = CAMediaTimingFunctionName::Linear;
    return made;
}

CGImageRef filled(QColor colour) {
    auto image = std::make_shared<QImage>(20, 20, QImage::Format_ARGB32_Premultiplied);
    image->fill(colour);
    return image;
}

TEST(AnimationTimingTest, ProgressThroughPassesRepeatsAndCurves) {
    struct Case {
        const char* name;
        double duration;
        bool autoreverses;
        float repeatCount;
        CAMediaTimingFunctionName curve;
        double elapsed;
        double progress;
        double active;
    };
    const auto linear = CAMediaTimingFunctionName::Linear;
    const double endless = INFINITY;
    // The active time is the duration, doubled when it reverses, times the repeat count, with 0
    // counting as one: 1 x 2 x 2.5 = 5. At 4.5 two cycles of 2 seconds are over and 0.5 remains.
    // On the way back progress falls, so 1.5 also gives 0.5. A duration of 0 counts as 0.25.
    for (const Case& c : {
             Case{"start", 1, false, 0, linear, 0, 0, 1},
             Case{"a quarter in", 1, false, 0, linear, 0.25, 0.25, 1},
             Case{"its end", 1, false, 0, linear, 1, 1, 1},
             Case{"after its end it stays at the end", 1, false, 0, linear, 3, 1, 1},
             Case{"half way back", 1, true, 0, linear, 1.5, 0.5, 2},
             Case{"back at the start", 1, true, 0, linear, 2, 0, 2},
             Case{"the second of two repeats", 1, true, 2, linear, 2.25, 0.25, 4},
             Case{"half a repeat more", 1, true, 2.5f, linear, 4.5, 0.5, 5},
             Case{"without end", 1, true, HUGE_VALF, linear, 101.5, 0.5, endless},
             Case{"the default quarter second", 0, false, 0, linear, 0.125, 0.5, 0.25},
             Case{"ease-in is slow at first", 1, false, 0, CAMediaTimingFunctionName::EaseIn, 0.5, 0.3153, 1},
             Case{"ease-out is fast at first", 1, false, 0, CAMediaTimingFunctionName::EaseOut, 0.5, 0.6847, 1},
             Case{"ease-in-out is even half way", 1, false, 0, CAMediaTimingFunctionName::EaseInEaseOut, 0.5, 0.5, 1},
             Case{"the default curve", 1, false, 0, CAMediaTimingFunctionName::Default, 0.5, 0.8024, 1},
         }) {
        auto a = animation("opacity", 1.0, 0.0);
        a.duration = c.duration;
        a.autoreverses = c.autoreverses;
        a.repeatCount = c.repeatCount;
        a.timingFunction = c.curve;
        // The tolerance is for the curve cases, whose expected values are rounded to four
        // decimals.
        EXPECT_NEAR(a.progressAt(c.elapsed), c.progress, 2e-3) << c.name;
        EXPECT_EQ(a.activeDuration(), c.active) << c.name;
    }
}

// A red square on white, inside a window, its layer animated.
class AnimationTest : public QtAppTest {
protected:
    // The square covers 20 to 39 in both directions, with its centre at 30. The pixel positions in
    // the tests rely on these numbers.
    AnimationTest() {
        window.resize(60, 60);
        CALayer::layerFor(window).setBackgroundColor(NSColor::whiteColor());
        square.setGeometry(20, 20, 20, 20);
        CALayer::layerFor(square).setBackgroundColor(NSColor::redColor());
        window.show();
    }
    CALayer& layer() { return CALayer::layerFor(square); }
    QColor pixel(int x, int y) { return window.grab().toImage().pixelColor(x, y); }
    static bool running() { return CAAnimationTimer::shared().isRunning(); }

    QWidget window;
    // Declared after window, so it is destroyed first and takes itself off its parent. In the
    // other order the parent would try to delete this member.
    QWidget square{&window};
};

TEST_F(AnimationTest, ValuesFollowTheClockAndTheLayerDropsAFinishedAnimation) {
    auto pulse = animation("opacity", 1.0, 0.0);
    pulse.autoreverses = true;
    // One pass there and back takes 2 seconds, so two take 4. The waits below add up to 0.25, 1.5,
    // 3.9 and 4.1 seconds; the last two fall just before and just after the end.
    pulse.repeatCount = 2;
    layer().addAnimation(pulse, "pulse");
    EXPECT_DOUBLE_EQ(layer().presentation().opacity, 1);
    MainLoop::runFor(250ms);
    EXPECT_NEAR(layer().presentation().opacity, 0.75, 1e-6);
    MainLoop::runFor(1250ms);
    EXPECT_NEAR(layer().presentation().opacity, 0.5, 1e-6) << "half way back";
    EXPECT_EQ(layer().animations().size(), 1u);
    MainLoop::runFor(2400ms);
    EXPECT_EQ(layer().animations().size(), 1u) << "two passes there and back take four seconds";
    MainLoop::runFor(200ms);
    EXPECT_TRUE(layer().animations().empty());
    EXPECT_DOUBLE_EQ(layer().presentation().opacity, 1);
    EXPECT_FALSE(running());
}

TEST_F(AnimationTest, TheViewIsDrawnAsTheAnimationHasItNow) {
    struct Case {
        const char* name;
        CABasicAnimation animation;
        QPoint at;
        QColor seen;
    };
    const auto red = QColor(Qt::red);
    const auto white = QColor(Qt::white);
    // Each case is seen half way. Scale 2 stretches the square from 10 to 50, over (15, 15); scale
    // 0.5 shrinks it to 25 to 35, clear of (23, 23). Turned by 45 degrees, its top corner lies
    // 14.1 above the centre, at about 15.9, so (30, 17) is red while (21, 21) is outside.
    for (const Case& c : {
             Case{"half faded", animation("opacity", 1.0, 0.0), {30, 30}, QColor(255, 128, 128)},
             Case{"grown to twice its size", animation("transform.scale", 1.0, 3.0), {15, 15}, red},
             Case{"shrunk to half its size", animation("transform.scale", 1.0, 0.0), {23, 23}, white},
             Case{"turned by 45 degrees", animation("transform.rotation.z", 0.0, M_PI / 2), {30, 17}, red},
             Case{"its corner turned away", animation("transform.rotation.z", 0.0, M_PI / 2), {21, 21}, white},
             Case{"half way from blue to green", animation("contents", filled(Qt::blue), filled(Qt::green)), {30, 30},
                  QColor(0, 128, 128)},
         }) {
        layer().addAnimation(c.animation, "shown");
        MainLoop::runFor(500ms);
        const QColor seen = pixel(c.at.x(), c.at.y());
        EXPECT_NEAR(seen.red(), c.seen.red(), 4) << c.name << " " << seen.name().toStdString();
        EXPECT_NEAR(seen.green(), c.seen.green(), 4) << c.name;
        EXPECT_NEAR(seen.blue(), c.seen.blue(), 4) << c.name;
        saveScreen(window, "CALayer-animation-" + QString(c.name).replace(' ', '-').toStdString());
        layer().removeAllAnimations();
        EXPECT_EQ(pixel(30, 30), red) << c.name << ": the layer's own look again";
        // Close to the corner, so this also shows that size and angle are back.
        EXPECT_EQ(pixel(21, 21), red) << c.name;
    }
}

TEST_F(AnimationTest, FramesRunOnlyWhileAnAnimationIsOnScreen) {
    EXPECT_FALSE(running());
    auto pulse = animation("opacity", 1.0, 0.0);
    // Repeating without end, it cannot finish on its own, so a stopped timer below must come from
    // hiding or removing.
    pulse.repeatCount = HUGE_VALF;
    layer().addAnimation(pulse, std::nullopt);
    EXPECT_TRUE(running());
    window.hide();
    // Stopping is given 100 ms to take effect, while starting is expected at once.
    MainLoop::runFor(100ms);
    EXPECT_FALSE(running()) << "a hidden view draws no frames";
    window.show();
    EXPECT_TRUE(running()) << "shown again, it goes on";
    layer().removeAllAnimations();
    MainLoop::runFor(100ms);
    EXPECT_FALSE(running());

    layer().addAnimation(CABasicAnimation::animationWithKeyPath("position"), std::nullopt);
    EXPECT_FALSE(running()) << "a property that is not drawn moves nothing";
    window.hide();
    // The timer is not running here, so the removal cannot depend on frames being drawn.
    MainLoop::runFor(1s);
    EXPECT_TRUE(layer().animations().empty()) << "off screen too, a finished animation is dropped";
}

}  // namespace
