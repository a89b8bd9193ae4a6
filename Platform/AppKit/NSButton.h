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
// Tab passes buttons by; a click still gives one the focus.
class NSButton : public QPushButton {
public:
    explicit NSButton(QWidget* parent = nullptr);
    // A bordered push button with the title, the system font of 13.
    static NSButton* buttonWithTitle(const std::string& title);
    static NSButton* buttonWithTitle(const std::string& title, const std::string& keyEquivalent);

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

    // The key its window answers by pressing the button, when the control with
    // the focus leaves the key alone: kReturnKey (Return or Enter, the default
    // button, drawn as such) or kEscapeKey (the Cancel button). "" for none.
    static constexpr const char* kReturnKey = "\r";
    static constexpr const char* kEscapeKey = "\x1b";
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const std::string& key);
    // Drawn as the window's default button.
    void setHighlighted(bool highlighted) { setDefault(highlighted); }
    // Push buttons side by side keep this far apart.
    static constexpr int kSpacing = 12;

    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const NSImage> image_;
    NSImageScaling scaling_ = NSImageScaling::proportionallyDown;
    std::optional<NSColor> tint_;
    bool bordered_ = true;
    std::string keyEquivalent_;
    long tag_ = 0;
};
