#pragma once

#include "Platform/AppKit/NSViewController.h"

class GraphView;
class NSImageView;
class QLabel;
class QPushButton;

// The hint for a camera in webcam mode: how to bring it back as a disk, on
// its picture with a pulsing red circle. It closes on OK, and as soon as the
// cameras change (the camera is back).
class MSDCRecoverMsgViewController : public NSViewController {
public:
    ~MSDCRecoverMsgViewController() override;

    QPushButton* doneButton = nullptr;
    NSImageView* deviceImg = nullptr;
    QLabel* tipMsgLabel = nullptr;
    GraphView* circle = nullptr;

    void doneButtonDidTap() { dismissViewController(*this); }
    void refresh() { dismissViewController(*this); }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void startPulse();
};
