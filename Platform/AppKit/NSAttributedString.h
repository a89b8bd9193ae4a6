#pragma once

#include "Platform/AppKit/NSColor.h"

#include <QFont>

#include <optional>
#include <string>
#include <vector>

class QLabel;

// The attributes of a run of text; absent ones take the showing control's own.
struct NSTextAttributes {
    std::optional<std::string> link;              // NSLinkAttributeName
    std::optional<NSColor> foregroundColor;       // NSForegroundColorAttributeName
    bool underlineSingle = false;                 // NSUnderlineStyleAttributeName, NSUnderlineStyleSingle
    std::optional<QFont> font;                    // NSFontAttributeName
};

// Text in runs, each with its attributes (NSAttributedString and its mutable
// form in one: append builds it).
class NSAttributedString {
public:
    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSTextAttributes attributes = {});

    void appendAttributedString(const NSAttributedString& other);
    // The text without attributes.
    std::string string() const;
    struct Run {
        std::string text;
        NSTextAttributes attributes;
    };
    const std::vector<Run>& runs() const { return runs_; }

    // Qt rich text showing the same runs, links as anchors.
    std::string html() const;
    // label.attributedStringValue = text: the label shows the runs, and a click
    // on a link opens its URL through NSWorkspace.
    static void showIn(QLabel& label, const NSAttributedString& text);

private:
    std::vector<Run> runs_;
};
