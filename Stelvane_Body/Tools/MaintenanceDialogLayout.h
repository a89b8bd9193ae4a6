#pragma once

#include <cstdint>
#include <string>

class NSButton;
class NSImageView;
class NSProgressIndicator;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QWidget;

// The parts every maintenance dialog's view has in the same place: the icon
// with the busy indicator under it on the left, Cancel (Escape) and OK (the
// default button, Return) at the bottom right.
class MaintenanceDialogLayout {
public:
    // The progress indicator starts hidden. The column keeps its width
    // whatever of it is hidden.
    static QWidget* iconColumn(NSImageView*& image, NSProgressIndicator*& progress);
    static QBoxLayout* buttonRow(NSButton*& cancel, NSButton*& ok);

    // A dialog that asks, works on a worker and then shows its outcome: a
    // title over the question (and a check box under it when it has one).
    struct Question {
        QLabel* title = nullptr;
        QLabel* question = nullptr;
        NSButton* ok = nullptr;
        NSButton* cancel = nullptr;
        NSImageView* image = nullptr;
        NSProgressIndicator* progress = nullptr;
        QCheckBox* checkbox = nullptr;  // null for a dialog without one
    };
    // Fills `parts` with the view's new parts; the check box only when asked for.
    static QWidget* questionView(Question& parts, bool withCheckbox);
    // What the dialog shows as it loads in its state: the title and the
    // buttons' names, then the question with the lock icon (ready) or the
    // outcome (done, failed).
    static void showState(const Question& parts, std::uint8_t state, const std::string& title,
                          const std::string& question);
    // The quick-format choice, off, shown only for a KV7429.
    static void setUpFastFormatCheckbox(QCheckBox& box, bool isKV7429);
    // "Please wait...", the busy indicator in place of the icon, OK and Cancel disabled.
    static void showBusy(const Question& parts);
    // "Success" with its icon or "Fail" with its; only OK is left, enabled.
    static void showOutcome(const Question& parts, bool done);
};
