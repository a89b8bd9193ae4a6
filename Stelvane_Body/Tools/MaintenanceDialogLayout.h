#pragma once

class NSButton;
class NSImageView;
class NSProgressIndicator;
class QBoxLayout;
class QWidget;

// The parts every maintenance dialog's view has in the same place: the icon
// with the busy indicator under it on the left, Cancel and OK at the bottom right.
class MaintenanceDialogLayout {
public:
    // The progress indicator starts hidden. The column keeps its width
    // whatever of it is hidden.
    static QWidget* iconColumn(NSImageView*& image, NSProgressIndicator*& progress);
    static QBoxLayout* buttonRow(NSButton*& cancel, NSButton*& ok);
};
