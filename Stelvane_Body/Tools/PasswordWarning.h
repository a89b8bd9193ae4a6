#pragma once

#include <string>

class NSColor;
class QLabel;

// How both password dialogs warn about wrong passwords: the lock-out text
// after the last allowed attempt, in the warning red.
class PasswordWarning {
public:
    PasswordWarning() = delete;

    static std::string lockOutText();
    static NSColor red();
    static void setTextColor(QLabel& label, const NSColor& color);
};
