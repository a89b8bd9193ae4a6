/*
 * Checks the battery gauge both by its parts (image, mask constraints, layer animations) and by
 * the pixels it draws. A percentage shows the body picture with a mask over its empty part, while
 * a level shows a picture of its own and, when charging, a repeating fade on the layer. Both kinds
 * of reading go through setCapacity() on one gauge, so several tests set readings in a row to see
 * what the earlier one leaves behind. The drawing tests place gauges on a strip and run the main
 * loop for real time to let the fade advance.
 */
#include "Stelvane_Body/Status/BatteryIndicator.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

namespace {

using namespace std::chrono_literals;

class BatteryIndicatorTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        // The expectations look pictures up by name, so the assets are registered before the first
        // test of the suite.
        AssetCatalog::registerAssets();
    }
    // The width of 40 fixes the numbers expected below: a full mask of 30 and a trailing offset of
    // -6.
    void SetUp() override { gauge.resize(40, 24); }

    const CALayer& layer() const { return *CALayer::layerOf(gauge); }
    std::size_t animations() const { return layer().animations().size(); }
    const CABasicAnimation* charging() const { return layer().animationForKey("Battery_Charging"); }

    BatteryIndicator gauge;
};

// How far two pictures of one size lie apart: the mean over pixels and channels, 0 to 255.
double difference(const QImage& a, const QImage& b) {
    // Sums the absolute differences of the four channels, then divides by 4 * width * height. Two
    // opaque pictures, one black and one white, give 3 * 255 / 4 = 191.25, as their alpha agrees.
    // Both pictures must have the same size and at least one pixel, because b is read at a's
    // coordinates and the sum is divided by the pixel count.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) +
                   std::abs(p.alpha() - q.alpha());
        }
    return sum / (4.0 * a.width() * a.height());
}

TEST_F(BatteryIndicatorTest, APercentageMasksTheEmptyPartOfTheBody) {
    struct Case {
        int percentage;
        double mask;
    };
    // At 40 % the empty share is 60 % of 30, so the mask is 18 wide. Readings outside 0 to 100 act
    // as the nearer end: -1 masks as 0 does, and 200 as 100 does.
    for (const Case& c : {Case{100, 0}, Case{0, 30}, Case{40, 18}, Case{-1, 30}, Case{200, 0}}) {
        gauge.setCapacity(BatteryCapacity::capacity(c.percentage));
        EXPECT_NEAR(gauge.progressMaskWidthConstraints.value(), c.mask, 1e-4) << c.percentage;
        EXPECT_EQ(gauge.image(), NSImage::imageNamed("img_battery_body"));
        // The view's width is a whole number of pixels, so the constraint's value is rounded to
        // the nearest one.
        EXPECT_EQ(gauge.progressMaskView->width(), static_cast<int>(c.mask + 0.5));
    }
    EXPECT_DOUBLE_EQ(gauge.progressMaskTrailingConstraints.value(), -6);
}

TEST_F(BatteryIndicatorTest, AChargingLevelAnimatesOnceUntilTheLevelChanges) {
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::high));
    // Setting the same level again must neither add a second animation nor drop the running one.
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::high));
    ASSERT_EQ(animations(), 1u) << "the same level leaves its animation running";
    ASSERT_NE(charging(), nullptr);
    EXPECT_EQ(charging()->keyPath, "contents");
    EXPECT_EQ(std::get<CGImageRef>(charging()->toValue),
              NSImage::imageNamed("img_battery_level_full")->CGImageForProposedRect(nullptr, nullptr, nullptr));
    EXPECT_TRUE(charging()->autoreverses);
    EXPECT_EQ(charging()->duration, 1.0);
    EXPECT_EQ(charging()->timingFunction, CAMediaTimingFunctionName::EaseIn);
    // A level's picture shows its charge by itself, so no part of it is masked.
    EXPECT_EQ(gauge.progressMaskWidthConstraints, 0.0);

    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::medium));
    // The count stays at one because the fade for the new level replaces the old one rather than
    // joining it.
    ASSERT_EQ(animations(), 1u);
    EXPECT_EQ(std::get<CGImageRef>(charging()->fromValue),
              NSImage::imageNamed("img_battery_level_medium")->CGImageForProposedRect(nullptr, nullptr, nullptr));
    EXPECT_EQ(gauge.image(), NSImage::imageNamed("img_battery_level_medium"));

    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::full));
    EXPECT_EQ(animations(), 0u);
    EXPECT_EQ(gauge.image(), NSImage::imageNamed("img_battery_level_full"));

    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::low));
    // Coming from low, which fades, this also shows that an exhausted battery ends a running fade.
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::exhausted));
    EXPECT_EQ(animations(), 0u);
    // Own contents that are null differ from having no own contents: the first blanks the layer,
    // the second lets the view's picture show.
    EXPECT_TRUE(layer().hasOwnContents());
    EXPECT_EQ(layer().contents(), nullptr) << "an exhausted battery shows nothing";
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::full));
    EXPECT_FALSE(layer().hasOwnContents()) << "a picture shows again";
}

TEST_F(BatteryIndicatorTest, APercentageAfterALevelEndsTheFade) {
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::low));
    gauge.setCapacity(BatteryCapacity::capacity(50));
    EXPECT_EQ(animations(), 0u) << "the fade would cover the body and its mask";
    EXPECT_EQ(gauge.image(), NSImage::imageNamed("img_battery_body"));
}

// Charging at `high`, the gauge fades to the full picture over a second and back over the next.
TEST_F(BatteryIndicatorTest, AChargingLevelFadesToTheNextLevelAndBack) {
    QWidget strip;
    // Each gauge has a cell 52 wide: 42 for itself and a margin of 5 on either side. The strip is
    // the parent of both gauges and deletes them.
    strip.resize(2 * 52, 34);
    auto* charging = new BatteryIndicator(&strip);
    auto* full = new BatteryIndicator(&strip);
    charging->setGeometry(5, 5, 42, 25);
    full->setGeometry(57, 5, 42, 25);
    full->setCapacity(BatteryCapacity::level(BatteryLevel::full));
    strip.show();
    charging->setCapacity(BatteryCapacity::level(BatteryLevel::high));
    const QImage start = renderWidget(*charging);
    MainLoop::runFor(500ms);
    const QImage halfWay = renderWidget(*charging);
    MainLoop::runFor(500ms);
    const QImage top = renderWidget(*charging);
    MainLoop::runFor(1s);
    const QImage back = renderWidget(*charging);
    const QImage fullPicture = renderWidget(*full);
    // The full picture drawn from its bitmap differs from the view's own drawing in the edges' shading only.
    const double apart = difference(start, fullPicture);
    // The limits are shares of the distance between the two end pictures, so they hold whatever
    // the pictures' contrast is.
    EXPECT_LT(difference(top, fullPicture), apart / 3) << "at the top of its pass it shows the full picture";
    // An ease-in curve starts slowly, so after half the time less than half of the fade is done; a
    // fifth of the distance leaves room for that.
    EXPECT_GT(difference(halfWay, start), apart / 5) << "half way in time it is on its way";
    EXPECT_GT(difference(halfWay, fullPicture), apart / 5);
    EXPECT_EQ(back, start) << "and a second later it is back";
    saveScreen(strip, "battery-gauge-charging");
}

TEST_F(BatteryIndicatorTest, TheGaugeAsDrawn) {
    QWidget strip;
    strip.resize(3 * 52, 34);
    const BatteryCapacity readings[] = {BatteryCapacity::capacity(100), BatteryCapacity::capacity(40),
                                        BatteryCapacity::capacity(5)};
    // The gauges stand at x = 5, 57 and 109, one in each cell of 52.
    for (int i = 0; i < 3; ++i) {
        auto* shown = new BatteryIndicator(&strip);
        shown->setGeometry(5 + 52 * i, 5, 42, 25);
        shown->setCapacity(readings[i]);
    }
    saveScreen(strip, "battery-gauges");
}

}  // namespace
