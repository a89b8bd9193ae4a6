#pragma once

#include "Platform/AppKit/NSViewController.h"

#include <functional>

class NSImageView;
class QLabel;
class QPushButton;

// Asks before a camera switches to time-lapse recording. OK first ends the
// dialog, then runs its closure (which may open another modal dialog);
// Cancel runs its closure, then ends the dialog.
class TimeLapseWarningViewController : public NSViewController {
public:
    // Set by the opener.
    std::function<void()> clickOKClosure;
    std::function<void()> clickCancleClosure;

    // Outlets.
    QLabel* timeLapseTitle = nullptr;
    QLabel* timeLapseWarningMsg = nullptr;
    NSImageView* warningImage = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;

    void didClickOkButton();
    void didClickCancelButton();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void closeDialog();
};
