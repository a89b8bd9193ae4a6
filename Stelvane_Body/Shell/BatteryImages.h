#pragma once

// The battery gauge's pictures, all of one size (22 by 13) so that they lie on
// each other: the outline with its tip in the last 15 % of the width, the body
// fill under a mask, the charging bolt, and one picture per battery level.
class BatteryImages {
public:
    static void registerImages();
};
