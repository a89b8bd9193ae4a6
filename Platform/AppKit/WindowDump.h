#pragma once

#include <nlohmann/json.hpp>

#include <string>

class QWidget;

// What every visible window shows, as JSON, for scripts that check the running
// application from outside. Each widget: its class, object name, text or
// title, enabled, visible, checked (buttons that can be), geometry (in its
// parent; a window's on the screen) and children; menu bars and menus list
// their actions the same way. Text typed into a password field is masked.
// Main thread only.
class WindowDump {
public:
    // {"windows": [...]}, the visible top-level windows in the order Qt keeps them.
    static nlohmann::json windows();
    static nlohmann::json widget(const QWidget& widget);
    // Writes windows() to the file through a temporary beside it, so that a
    // reader never sees half a dump; false when it could not.
    static bool writeTo(const std::string& file);
};
