#pragma once

#include "Platform/AppKit/NSViewController.h"
#include <string>

class NSImageView;
class NSProgressIndicator;
class QLabel;
class QPushButton;

// The time sync dialog: as soon as it is loaded, a background worker sets the
// selected camera's clock to the computer's and reads it back, while the
// dialog shows that it is busy; it ends showing success with the camera's
// time, or failure, and an OK button that closes it.
class SyncTimeViewController : public NSViewController {
public:
    // Outlets.
    QLabel* SyncTimeTitle = nullptr;
    QLabel* SyncTimeMessage = nullptr;
    NSProgressIndicator* SyncTimeProgress = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;  // never shown
    NSImageView* SyncTimeImage = nullptr;

    void buttonOK_Click();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    // The worker's whole run, on a background queue.
    void syncSelectedCamera();
    // On the main queue, while the dialog is still there.
    void showResult(bool success, std::string message);
};
