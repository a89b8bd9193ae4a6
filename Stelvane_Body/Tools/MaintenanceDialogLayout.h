#pragma once

class NSButton;
class NSImageView;
class NSProgressIndicator;
class QBoxLayout;

// The parts every maintenance dialog's view has in the same place: the icon
// with the busy indicator under it on the left, Cancel and OK at the bottom right.
class MaintenanceDialogLayout {
public:
    // Made hidden; its column, for the dialog's grid.
    static QBoxLayout* iconColumn(NSImageView*& image, NSProgressIndicator*& progress);
    static QBoxLayout* buttonRow(NSButton*& cancel, NSButton*& ok);
};
