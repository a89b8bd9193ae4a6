#pragma once

#include "Platform/AppKit/NSViewController.h"

#include <string>

class NSImageView;
class QLabel;
class QPushButton;

// What the next message dialog shows; set by its opener right before opening
// it, on the main thread. The text is read, and cleared, when the dialog's
// content loads, so an opener that sets none shows none.
extern std::string msgDialogTitle;
extern std::string msgDialogText;
extern bool msgDialogSuccess;

// The content of the message dialog: a success or failure icon, a title, a
// text, and OK and Cancel, either of which ends the dialog.
class MsgDialogViewController : public NSViewController {
public:
    QPushButton* buttonCancel = nullptr;
    QPushButton* buttonOK = nullptr;
    QLabel* MsgTitle = nullptr;
    QLabel* MsgText = nullptr;
    NSImageView* MsgIcon = nullptr;

    void ButtonCancel_Click() { closeDialog(); }
    void ButtonOK_Click() { closeDialog(); }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    void closeDialog();
};
