#pragma once

#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageScaling.h"

#include <QPushButton>

#include <memory>
#include <optional>
#include <string>

class NSAttributedString;


// The push button and the image button. Check boxes and radio buttons are
// QCheckBox and QRadioButton (radios of one superview form one group).
class NSButton : public QPushButton {
public:
    explicit NSButton(QWidget* parent = nullptr);
    // A bordered push button with the title, the system font of 13.
    static NSButton* buttonWithTitle(const std::string& title);

    const std::shared_ptr<const NSImage>& image() const { return image_; }
    // Drawn in place of the title, tinted with the content tint colour when there is one.
    void setImage(std::shared_ptr<const NSImage> image);
    void setImageScaling(NSImageScaling scaling);
    void setContentTintColor(std::optional<NSColor> color);
    // Borderless: no bezel, only the image or title.
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);

    // The title shows the first run's font, colour and underline.
    void setAttributedTitle(const NSAttributedString& title);

    // "\r": Return (or Enter) anywhere in the window presses the button,
    // unless the control with the focus used the key itself. "" for none.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const std::string& key);
    // Drawn as the window's default button.
    void setHighlighted(bool highlighted) { setDefault(highlighted); }

    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watchWindow();

    std::shared_ptr<const NSImage> image_;
    NSImageScaling scaling_ = NSImageScaling::proportionallyDown;
    std::optional<NSColor> tint_;
    bool bordered_ = true;
    std::string keyEquivalent_;
    QObject* watchedWindow_ = nullptr;
    long tag_ = 0;
};
