#pragma once

// The pictures of the navigation list's three items, each in a grey form for
// an item not chosen and a blue form for the chosen one.
class NavigationIcons {
public:
    static void registerImages();
};
