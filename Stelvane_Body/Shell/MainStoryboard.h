#pragma once

class NSStoryboard;

// Storyboard "Main" of the application: its delegate, the main window as the
// initial controller, and the scenes the application opens by identifier.
class MainStoryboard {
public:
    MainStoryboard() = delete;

    static void registerScenes(NSStoryboard& storyboard);
};
