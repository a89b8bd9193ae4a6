/*
 * Checks the shell's small widgets against exact numbers: sizes, rectangles, colours, cursor
 * shapes and rendered pixels. Tests that build widgets use the QtAppTest fixture, while the
 * raw-value test needs no application. Geometry and state are read straight from the widget.
 * Drawing goes into an image that starts out transparent and is read back pixel by pixel, so a
 * non-zero alpha marks something that was drawn.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSTrackingArea.h"
#include "Stelvane_Body/Shell/CapsuleButton.h"
#include "Stelvane_Body/Shell/CustomButtonCell.h"
#include "Stelvane_Body/Shell/FormatMode.h"
#include "Stelvane_Body/Shell/GraphView.h"
#include "Stelvane_Body/Shell/HandCursorNSTextField.h"
#include "Stelvane_Body/Shell/PaddedTextField.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QPainter>

namespace {

using CommonWidgetsTest = QtAppTest;

// Values past the last mode give nullopt instead of a clamped mode; 2 is the first such value and
// 255 the largest a byte holds.
TEST(FormatModeTest, MadeFromItsByteOnly) {
    EXPECT_EQ(formatModeFromRawValue(0), FormatMode::full);
    EXPECT_EQ(formatModeFromRawValue(1), FormatMode::fast);
    EXPECT_EQ(formatModeFromRawValue(2), std::nullopt);
    EXPECT_EQ(formatModeFromRawValue(255), std::nullopt);
    EXPECT_EQ(static_cast<std::uint8_t>(FormatMode::fast), 1);
}

class FixedBaseCapsule : public CapsuleButton {
public:
    using CapsuleButton::CapsuleButton;

protected:
    // A fixed base keeps font metrics out of the sums: the insets add 28 and 8, so 40 + 28 = 68
    // wide and 20 + 8 = 28 high.
    QSize baseIntrinsicContentSize() const override { return {40, 20}; }
};

TEST_F(CommonWidgetsTest, CapsuleGrowsByItsInsetsAndTogglesItsColours) {
    FixedBaseCapsule button("Mon");
    EXPECT_EQ(button.intrinsicContentSize(), QSize(68, 28));
    EXPECT_EQ(button.sizeHint(), QSize(68, 28));
    EXPECT_EQ(button.font().pixelSize(), 13);
    EXPECT_EQ(button.font().weight(), QFont::Medium);
    const CALayer& layer = *CALayer::layerOf(button);
    EXPECT_EQ(layer.cornerRadius(), 12);

    std::vector<bool> statesSeen;
    // The slot reads isChecked() during the signal and so sees the state after the toggle: the
    // first click records true.
    QObject::connect(&button, &QPushButton::clicked, [&] { statesSeen.push_back(button.isChecked()); });
    struct Look {
        NSColor background;
        NSColor tint;
    };
    const Look off{NSColor::controlColor(), NSColor::labelColor()};
    const Look on{NSColor::systemBlueColor(), NSColor::whiteColor()};
    // The look is compared before the click, so the passes see zero, one and two clicks; the third
    // click shows up in statesSeen alone.
    for (const Look& expected : {off, on, off}) {
        EXPECT_EQ(layer.backgroundColor(), expected.background);
        EXPECT_EQ(button.contentTintColor(), expected.tint);
        button.click();
    }
    EXPECT_EQ(statesSeen, (std::vector<bool>{true, false, true}));
}

TEST_F(CommonWidgetsTest, PaddedTextFieldDrawsInsideItsPaddingOnBothSides) {
    PaddedTextField field("12:00");
    EXPECT_EQ(field.leftPadding(), 2.0);
    EXPECT_EQ(field.drawingRectForBounds(QRectF(0, 0, 100, 20)), QRectF(2, 0, 96, 20));
    field.resize(100, 20);
    EXPECT_EQ(field.contentsRect(), QRect(2, 0, 96, 20));
    field.setLeftPadding(5);
    // Padding is taken from both sides: x is 10 + 5 = 15 and the width 100 - 2 * 5 = 90, with y
    // and height untouched.
    EXPECT_EQ(field.drawingRectForBounds(QRectF(10, 4, 100, 20)), QRectF(15, 4, 90, 20));
}

TEST_F(CommonWidgetsTest, CustomButtonCellDrawsItsTitleCentredInItsStateColour) {
    struct Case {
        bool enabled;
        QColor colour;
    };
    for (const Case& c : {Case{true, QColor(0, 0, 0)}, Case{false, QColor(142, 142, 147)}}) {
        CustomButtonCell cell("Format");
        cell.setFont(QFont(cell.font().family(), 30, QFont::Bold));  // not carried over
        cell.setEnabled(c.enabled);
        EXPECT_EQ(cell.titleColor().qColor(), c.colour);

        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QRectF drawn = cell.drawTitle(painter, "Format", image.rect());
        painter.end();
        EXPECT_NEAR(drawn.center().x(), 100, 1);
        EXPECT_NEAR(drawn.center().y(), 30, 1);
        EXPECT_LT(drawn.height(), 20) << "drawn in the plain 12-point font";
        int solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0) continue;
                // Antialiased edges may spill over the reported rectangle, hence one pixel of
                // slack.
                EXPECT_TRUE(drawn.adjusted(-1, -1, 1, 1).contains(x, y)) << x << "," << y;
                if (pixel.alpha() < 255) continue;  // edges blend
                ++solid;
                EXPECT_EQ(pixel.rgb(), c.colour.rgb()) << x << "," << y;
            }
        }
        // An image left blank would pass the loop above, as it checks painted pixels alone.
        EXPECT_GT(solid, 10);
    }
}

TEST_F(CommonWidgetsTest, HandCursorFollowsTheEnabledState) {
    QWidget parent;
    auto* field = new HandCursorNSTextField("Forgot Password?", &parent);
    EXPECT_EQ(field->cursor().shape(), Qt::PointingHandCursor);
    field->setEnabled(false);
    EXPECT_EQ(field->cursor().shape(), Qt::ArrowCursor);
    field->setEnabled(true);
    EXPECT_EQ(field->cursor().shape(), Qt::PointingHandCursor);
    // Qt hands a parent's disabled state down to its children, so the cursor must also follow a
    // change that did not come through the field's own setEnabled().
    parent.setEnabled(false);
    EXPECT_EQ(field->cursor().shape(), Qt::ArrowCursor);

    field->awakeFromNib();
    const auto areas = NSTrackingArea::trackingAreas(*field);
    // Fatal, since areas[0] is read next.
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas[0]->options(), 0x221u);
    EXPECT_EQ(areas[0]->owner(), field);
}

TEST_F(CommonWidgetsTest, GraphViewDrawsOnlyWhatItsHandlerDraws) {
    GraphView view;
    view.resize(100, 100);
    const QImage blank = renderWidget(view);
    for (int y = 0; y < 100; y += 7) {
        for (int x = 0; x < 100; x += 7) ASSERT_EQ(blank.pixelColor(x, y).alpha(), 0);
    }

    QRectF dirty;
    view.setDrawHandler([&](const QRectF& rect) {
        dirty = rect;
        strokeCircle(NSColor::redColor(), rect, 10);
    });
    const QImage circle = renderWidget(view);
    EXPECT_EQ(dirty, QRectF(0, 0, 100, 100));
    // The whole 10-point line lies inside the rectangle: 0..10 at the edges' middles.
    for (QPoint onLine : {QPoint(50, 1), QPoint(50, 8), QPoint(1, 50), QPoint(98, 50), QPoint(50, 98)}) {
        EXPECT_EQ(circle.pixelColor(onLine), QColor(Qt::red)) << onLine.x() << "," << onLine.y();
    }
    // Around the centre (50, 50) the ring spans radii 40 to 50: (50, 12) is 38 away, in the hole,
    // and (2, 2) about 68 away, outside the circle.
    for (QPoint off : {QPoint(50, 12), QPoint(50, 50), QPoint(2, 2), QPoint(97, 97)}) {
        EXPECT_EQ(circle.pixelColor(off).alpha(), 0) << off.x() << "," << off.y();
    }
}

}  // namespace
