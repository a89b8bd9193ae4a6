#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QPainter>

namespace {

using DrawingTest = QtAppTest;

TEST_F(DrawingTest, ColoursKeepTheirComponentsAndSpace) {
    const NSColor grey = NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1);
    EXPECT_EQ(grey, NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1));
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
    EXPECT_EQ(image, NSImage::imageNamed("DrawingTestImage"));
    EXPECT_EQ(image->name(), "DrawingTestImage");

    NSImageView view;
    view.setImage(image);
    EXPECT_EQ(view.sizeHint(), QSize(10, 10));
    view.resize(60, 40);  // a 40 x 40 square in the middle
    const QImage drawn = renderWidget(view);
    EXPECT_EQ(drawn.pixelColor(12, 20), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(47, 20), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(7, 20).alpha(), 0);
    EXPECT_EQ(drawn.pixelColor(53, 20).alpha(), 0);
}

TEST_F(DrawingTest, LayerPaintsBackgroundAndInnerBorderUnderTheView) {
    QWidget view;
    view.resize(40, 20);
    EXPECT_EQ(CALayer::layerOf(view), nullptr);
    CALayer& layer = CALayer::layerFor(view);
    EXPECT_EQ(&CALayer::layerFor(view), &layer);
    EXPECT_EQ(CALayer::layerOf(view), &layer);
    layer.setBackgroundColor(NSColor::redColor());
    layer.setBorderWidth(2);
    layer.setBorderColor(NSColor::blueColor());
    const QImage drawn = renderWidget(view);
    EXPECT_EQ(drawn.pixelColor(0, 10), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(1, 10), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(3, 10), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(20, 10), QColor(Qt::red));

    layer.setBackgroundColor(std::nullopt);
    layer.setBorderWidth(0);
    EXPECT_EQ(renderWidget(view).pixelColor(20, 10).alpha(), 0);
}

}  // namespace
