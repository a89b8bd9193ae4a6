#include "Stelvane_Body/Status/BatteryIndicator.h"

#include "Platform/AppKit/CALayer.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

namespace {

class BatteryIndicatorTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        AssetCatalog::registerAssets();
    }
    void SetUp() override { gauge.resize(40, 24); }

    const CALayer& layer() const { return *CALayer::layerOf(gauge); }
    std::size_t animations() const { return layer().animations().size(); }
    const CABasicAnimation* charging() const { return layer().animationForKey("Battery_Charging"); }

    BatteryIndicator gauge;
};

TEST_F(BatteryIndicatorTest, APercentageMasksTheEmptyPartOfTheBody) {
    struct Case {
        int percentage;
        double mask;
    };
    for (const Case& c : {Case{100, 0}, Case{0, 30}, Case{40, 18}, Case{-1, 30}, Case{200, 0}}) {
        gauge.setCapacity(BatteryCapacity::capacity(c.percentage));
        EXPECT_NEAR(gauge.progressMaskWidthConstraints.value(), c.mask, 1e-4) << c.percentage;
        EXPECT_EQ(gauge.image(), NSImage::imageNamed("img_battery_body"));
        EXPECT_EQ(gauge.progressMaskView->width(), static_cast<int>(c.mask + 0.5));
    }
    EXPECT_DOUBLE_EQ(gauge.progressMaskTrailingConstraints.value(), -6);
}

TEST_F(BatteryIndicatorTest, AChargingLevelAnimatesOnceUntilTheLevelChanges) {
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::high));
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::high));
    ASSERT_EQ(animations(), 1u) << "the same level leaves its animation running";
    ASSERT_NE(charging(), nullptr);
    EXPECT_EQ(charging()->keyPath, "contents");
    EXPECT_EQ(std::get<CGImageRef>(charging()->toValue),
              NSImage::imageNamed("img_battery_level_full")->CGImageForProposedRect(nullptr, nullptr, nullptr));
    EXPECT_TRUE(charging()->autoreverses);
    EXPECT_EQ(charging()->duration, 1.0);
    EXPECT_EQ(charging()->timingFunction, CAMediaTimingFunctionName::EaseIn);
    EXPECT_EQ(gauge.progressMaskWidthConstraints, 0.0);

    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::medium));
    ASSERT_EQ(animations(), 1u);
    EXPECT_EQ(std::get<CGImageRef>(charging()->fromValue),
              NSImage::imageNamed("img_battery_level_medium")->CGImageForProposedRect(nullptr, nullptr, nullptr));
    EXPECT_EQ(gauge.image(), NSImage::imageNamed("img_battery_level_medium"));

    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::full));
    EXPECT_EQ(animations(), 0u);
    EXPECT_EQ(gauge.image(), NSImage::imageNamed("img_battery_level_full"));

    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::low));
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::exhausted));
    EXPECT_EQ(animations(), 0u);
    EXPECT_TRUE(layer().hasOwnContents());
    EXPECT_EQ(layer().contents(), nullptr) << "an exhausted battery shows nothing";
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::full));
    EXPECT_FALSE(layer().hasOwnContents()) << "a picture shows again";
}

TEST_F(BatteryIndicatorTest, APercentageAfterALevelLeavesTheAnimation) {
    gauge.setCapacity(BatteryCapacity::level(BatteryLevel::low));
    gauge.setCapacity(BatteryCapacity::capacity(50));
    EXPECT_EQ(animations(), 1u);
    EXPECT_EQ(gauge.image(), NSImage::imageNamed("img_battery_body"));
}

TEST_F(BatteryIndicatorTest, TheGaugeAsDrawn) {
    QWidget strip;
    strip.resize(3 * 52, 34);
    const BatteryCapacity readings[] = {BatteryCapacity::capacity(100), BatteryCapacity::capacity(40),
                                        BatteryCapacity::capacity(5)};
    for (int i = 0; i < 3; ++i) {
        auto* shown = new BatteryIndicator(&strip);
        shown->setGeometry(5 + 52 * i, 5, 42, 25);
        shown->setCapacity(readings[i]);
    }
    saveScreen(strip, "battery-gauges");
}

}  // namespace
