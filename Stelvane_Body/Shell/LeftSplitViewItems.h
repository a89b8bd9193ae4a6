#pragma once

#include "Platform/AppKit/NSCollectionViewItem.h"

#include <memory>
#include <optional>
#include <string>

class NSImage;
class NSImageView;
class QLabel;

// One item of the navigation list: a picture and a title.
class LeftSplitViewItems : public NSCollectionViewItem {
public:
    static constexpr const char* kIdentifier = "LeftSplitViewItems";

    std::optional<std::string> text;
    std::shared_ptr<const NSImage> image;
    std::optional<long> itemIndex;
    QLabel* itemText = nullptr;
    NSImageView* itemImage = nullptr;
    std::optional<bool> isEnabled;

    // The selected or plain picture of the index, on a white or clear background.
    void showSelection(bool selected, long index);
    // Black while the page can be used, grey when not.
    void refreshTextColor();
    void setTitleColor(bool usable);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
};
