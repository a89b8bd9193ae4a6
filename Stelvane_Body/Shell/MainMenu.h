#pragma once

class NSWindow;

// The application's menu at the top of the main window: About, Check for
// Updates… (the application delegate's action) and Quit.
class MainMenu {
public:
    MainMenu() = delete;

    static void install(NSWindow& window);
};
