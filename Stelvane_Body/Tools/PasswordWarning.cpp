/*
 * Supplies the lock-out text and the warning colour, and applies a colour to a label through its
 * palette.
 */
#include "Stelvane_Body/Tools/PasswordWarning.h"

#include "Platform/AppKit/NSColor.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <QLabel>

std::string PasswordWarning::lockOutText() {
    return LocalizedString::Msg::text(
        "5 failed attempts. If you don't remember your password, erase your Stelvane Body to continue. "
        "All data, settings, and password will be deleted.");
}

// The divisors are doubles: with integers, 150 / 255 would give 0 instead of about 0.59.
NSColor PasswordWarning::red() { return NSColor::colorWithRed(150 / 255.0, 0, 20 / 255.0, 1); }

void PasswordWarning::setTextColor(QLabel& label, const NSColor& color) {
    // Works on a copy of the label's palette, so its other colour roles are kept.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color.qColor());
    label.setPalette(palette);
}
