#pragma once

#include <QFont>

// Fonts by the platform's names. Sizes are points of the layouts, drawn as
// pixels so that the layouts' geometry holds.
class NSFont {
public:
    enum class Weight { regular, medium, semibold, bold };

    static QFont systemFontOfSize(double size, Weight weight = Weight::regular);
    static QFont boldSystemFontOfSize(double size) { return systemFontOfSize(size, Weight::bold); }
};
