#pragma once

// The application's image and colour assets, drawn in code so that they are
// sharp at any size. Registered once at start-up, before any window loads.
class AssetCatalog {
public:
    static void registerAssets();
};
