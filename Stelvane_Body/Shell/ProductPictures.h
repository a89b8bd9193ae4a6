#pragma once

// The pictures of the cameras, one per product family, each a drawn camera
// body of the family's own shape with the family's name on it; the home
// page's large camera and its background pattern.
class ProductPictures {
public:
    static void registerImages();
};
