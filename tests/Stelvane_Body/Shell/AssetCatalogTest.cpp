/*
 * Checks that the images and colours registered by the asset catalog can be found by name and are
 * really drawn. Images are rendered alone on white and compared pixel by pixel, then laid out on
 * one contact sheet that is saved for a person to look at. Other tests check which picture a
 * product family gets and that the bitmap form of an image is stable. Registration happens once
 * for the suite, ahead of any lookup.
 */
#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSImage.h"
#include "Stelvane_Body/Device/StatusModel.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QPainter>

#include <set>

namespace {

// Every image the windows look up by name.
const char* const kNamedImages[] = {
    "Status_DeSelect", "Status_Select", "Setting_DeSelect", "Setting_Select", "Tool_DeSelect", "Tool_Select",
    "pencilIcon", "buzzerIcon", "folderIcon", "webcamIcon", "lockIconStatus", "unlockIconStatus",
    "lockIconPasswordEnter", "password_on", "password_off", "mic", "warningIcon", "successIcon", "failIcon",
    "img_battery_outline", "img_battery_body", "img_battery_charging", "img_battery_level_full",
    "img_battery_level_high", "img_battery_level_medium", "img_battery_level_low", "img_Status_QXRAL",
    "img_Status_QXRDU", "img_Status_QXREM", "img_Status_QXRIS", "img_Status_QXRKE", "img_Status_QXRMO",
    "img_Status_QXRHO", "img_qxr_homepage_qxrem", "bg_macqxr_proposal2 ", NSImageNameApplicationIcon,
};

class AssetCatalogTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        AssetCatalog::registerAssets();
    }
};

// The image drawn alone at 64 x 64 points, on white.
QImage drawnAlone(const NSImage& image) {
    QImage picture(64, 64, QImage::Format_ARGB32);
    // A plain white ground makes the colour count meaningful: a picture that stays at one colour
    // has had nothing visible drawn on it.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stretched to the full square whatever the image's proportions, so all pictures have equal
    // size and can be compared directly.
    image.draw(painter, QRectF(0, 0, 64, 64));
    return picture;
}

std::size_t colourCount(const QImage& picture) {
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
    return colours.size();
}

// One cell a name: the image fitted into a square over its name.
QImage contactSheet(const std::vector<std::pair<std::string, std::shared_ptr<const NSImage>>>& images) {
    constexpr int columns = 6, cellWidth = 180, cellHeight = 120, side = 84;
    // Rounds up, so a last row that is only partly filled still gets its space: 37 images give 42
    // / 6 = 7 rows.
    const int rows = static_cast<int>((images.size() + columns - 1) / columns);
    QImage sheet(columns * cellWidth, rows * cellHeight, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Remainder and whole-number quotient give column and row: image 7 falls in column 1, row
        // 1, at (180, 120).
        const QPointF cell((i % columns) * cellWidth, (i / columns) * cellHeight);
        const auto& [name, image] = images[i];
        const QSizeF fitted = image->size().scaled(side, side, Qt::KeepAspectRatio);
        // Centres the fitted image in the 84-point square, which starts 8 points down. A 100 x 50
        // image becomes 84 x 42 and lands 48 points in and 29 down.
        const QRectF target(cell + QPointF((cellWidth - fitted.width()) / 2, 8 + (side - fitted.height()) / 2), fitted);
        painter.setPen(QColor(225, 225, 230));
        painter.setBrush(Qt::NoBrush);
        // Outlines the square itself, so the margins of an image that does not fill it can be
        // seen.
        painter.drawRect(QRectF(cell + QPointF((cellWidth - side) / 2.0, 8), QSizeF(side, side)));
        image->draw(painter, target);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(cell + QPointF(2, side + 12), QSizeF(cellWidth - 4, 20)), Qt::AlignCenter,
                         QString::fromStdString("\"" + name + "\""));
    }
    return sheet;
}

TEST_F(AssetCatalogTest, EveryNamedImageIsDrawnAndNoTwoLookAlike) {
    std::vector<std::pair<std::string, std::shared_ptr<const NSImage>>> images;
    std::vector<QImage> drawn;
    for (const char* name : kNamedImages) {
        // The name is used exactly as listed, so the space at the end of "bg_macqxr_proposal2 " is
        // part of it.
        auto image = NSImage::imageNamed(name);
        ASSERT_NE(image, nullptr) << name;
        const QImage alone = drawnAlone(*image);
        EXPECT_GT(colourCount(alone), 1U) << name << " draws nothing";
        // Compares with every earlier picture, which covers each pair once. images and drawn grow
        // together, so one index serves both.
        for (std::size_t other = 0; other < drawn.size(); ++other)
            EXPECT_NE(alone, drawn[other]) << name << " looks like " << images[other].first;
        images.emplace_back(name, image);
        drawn.push_back(alone);
    }
    // Added after the loop, so the system symbol appears on the sheet but takes no part in the
    // comparison.
    images.emplace_back("info.circle", NSImage::imageWithSystemSymbolName("info.circle", ""));
    // contactSheet dereferences every image, so a null one has to stop the test first.
    ASSERT_NE(images.back().second, nullptr);
    std::filesystem::create_directories(screensFolder());
    EXPECT_TRUE(contactSheet(images).save(QString::fromStdString((screensFolder() / "NamedImages.png").string())));
}

TEST_F(AssetCatalogTest, EveryProductFamilyHasItsPictureAndOthersNone) {
    for (const char* family : {"QXRALV", "QXRALW", "QXRALX", "QXRALY"})
        EXPECT_EQ(statusProductImage(family), NSImage::imageNamed("img_Status_QXRAL")) << family;
    // Only the first pair spells out its type, and the others are converted to it.
    for (auto [family, picture] : {std::pair{"QXRDUV", "img_Status_QXRDU"}, {"QXREMV", "img_Status_QXREM"},
                                   {"QXRISV", "img_Status_QXRIS"}, {"QXRKEV", "img_Status_QXRKE"},
                                   {"QXRMOV", "img_Status_QXRMO"}, {"QXRHOV", "img_Status_QXRHO"}})
        EXPECT_EQ(statusProductImage(family), NSImage::imageNamed(picture)) << family;
    EXPECT_EQ(statusProductImage("Not Support"), nullptr);
}

TEST_F(AssetCatalogTest, BitmapFormIsOneBitmapAtTheImagesSize) {
    auto image = NSImage::imageNamed("img_battery_level_high");
    ASSERT_NE(image, nullptr);
    const CGImageRef bitmap = image->CGImageForProposedRect(nullptr, nullptr, nullptr);
    ASSERT_NE(bitmap, nullptr);
    // Asking again must return the same bitmap and not a new rendering.
    EXPECT_EQ(bitmap, image->CGImageForProposedRect(nullptr, nullptr, nullptr));
    // Compared in device-independent units, as the bitmap may hold more pixels than the image has
    // points.
    EXPECT_EQ(bitmap->deviceIndependentSize(), image->size());
    EXPECT_NE(bitmap, NSImage::imageNamed("img_battery_level_full")->CGImageForProposedRect(nullptr, nullptr, nullptr));
    EXPECT_TRUE(NSColor::colorNamed("VelmoraRed").has_value());
}

}  // namespace
