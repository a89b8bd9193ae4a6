/*
 * Draws one navigation item as a row of icon and title. The owner fills in text, image and the
 * enabled flag; viewWillAppear copies the first two into the widgets, while selection and title
 * colour are applied by separate calls and do not affect each other.
 */
#include "Stelvane_Body/Shell/LeftSplitViewItems.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"

#include <QHBoxLayout>
#include <QLabel>

#include <array>

namespace {

// Both arrays follow the order of the list, Status, Settings, Tools, and must stay the same
// length, as one bounds check serves both.
constexpr std::array<const char*, 3> kSelectedImages{"Status_Select", "Setting_Select", "Tool_Select"};
constexpr std::array<const char*, 3> kPlainImages{"Status_DeSelect", "Setting_DeSelect", "Tool_DeSelect"};
const QColor kUnusableTitle(145, 145, 145);
constexpr int kIconSize = 28;

}  // namespace

void LeftSplitViewItems::loadView() {
    auto* view = new QWidget;
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(22, 0, 12, 0);
    row->setSpacing(12);
    itemImage = new NSImageView;
    itemImage->setFixedSize(kIconSize, kIconSize);
    itemText = new QLabel;
    itemText->setFont(NSFont::systemFontOfSize(15));
    row->addWidget(itemImage);
    row->addWidget(itemText, 1);
    setView(view);
}

void LeftSplitViewItems::viewDidLoad() { CALayer::layerFor(*view()); }

void LeftSplitViewItems::viewWillAppear() {
    // Nothing is shown until a text has been set and loadView has made the widgets.
    if (!text || !itemText || !itemImage) return;
    itemText->setText(QString::fromStdString(*text));
    itemImage->setImage(image);
}

void LeftSplitViewItems::showSelection(bool selected, long index) {
    // An index outside 0 to 2 leaves the picture alone, but the background still follows the
    // selection.
    if (index >= 0 && index < static_cast<long>(kPlainImages.size()) && itemImage)
        itemImage->setImage(NSImage::imageNamed((selected ? kSelectedImages : kPlainImages)[index]));
    CALayer::layerFor(*view()).setBackgroundColor(selected ? NSColor::whiteColor() : NSColor::clearColor());
}

// An item the rule has not decided yet counts as usable, so its title turns black.
void LeftSplitViewItems::refreshTextColor() { setTitleColor(isEnabled.value_or(true)); }

void LeftSplitViewItems::setTitleColor(bool usable) {
    if (!itemText) return;
    QPalette palette = itemText->palette();
    palette.setColor(QPalette::WindowText, usable ? QColor(Qt::black) : kUnusableTitle);
    itemText->setPalette(palette);
}
