#pragma once

#include "Platform/AppKit/NSView.h"

#include <QString>

#include <memory>

class BatteryIndicator;
class NSButton;
class NSImageView;
class NSTimer;
class QLabel;
class QPushButton;
class QXRModel;
class StatusModel;
class StatusTableViewCellDelegate;

// One camera's row on the status page: its picture, label, family, unique id,
// firmware, team sync, webcam names, card error, battery, remaining time and
// free space, and its buttons. Each draw decides every text and visibility
// from the camera; battery and storage come from the page once a second.
class StatusTableViewCell : public NSView {
public:
    static constexpr const char* kIdentifier = "StatusTableViewCell";

    StatusTableViewCell();
    ~StatusTableViewCell() override;

    std::shared_ptr<QXRModel> deviceInfo;
    NSImageView* productImageView = nullptr;
    QLabel* recodingLengthLabel = nullptr;
    QLabel* freeSpaceLabel = nullptr;
    NSButton* freeSpaceDescriptionButton = nullptr;
    BatteryIndicator* batteryIndicator = nullptr;
    QLabel* batteryCapacityLabel = nullptr;
    QLabel* deviceNameLabel = nullptr;
    QLabel* productNameLabel = nullptr;
    QLabel* uidTitleLabel = nullptr;
    QLabel* uidValueLabel = nullptr;
    QLabel* fwVersionTitleLabel = nullptr;
    QLabel* fwVersionValueLabel = nullptr;
    QPushButton* fwReleaseNoteButton = nullptr;
    QLabel* teamSyncTitleLabel = nullptr;
    QLabel* teamSyncValueLabel = nullptr;
    QLabel* webcamTitleLabel = nullptr;
    QLabel* webcamValueLabel = nullptr;
    QLabel* cardErrorMsgLabel = nullptr;
    NSButton* editButton = nullptr;
    NSButton* buzzerButton = nullptr;
    NSButton* folderButton = nullptr;
    NSButton* webcamButton = nullptr;
    QPushButton* upgradeButton = nullptr;
    QPushButton* formatButton = nullptr;
    QPushButton* msdcRecoverButton = nullptr;
    QPushButton* webcamTestButton = nullptr;
    QWidget* uidStackView = nullptr;
    QWidget* fwStackView = nullptr;
    QWidget* teamSyncStackView = nullptr;
    QWidget* webcamStackView = nullptr;
    QWidget* buttonStackView = nullptr;
    QWidget* funcBtnStackView = nullptr;
    long deviceIndex = 0;
    std::weak_ptr<StatusTableViewCellDelegate> delegate;
    std::shared_ptr<NSTimer> timer;

    // The battery and storage timer, once a second; none in webcam mode.
    void startRefreshTimer();
    // Stops and forgets the timer.
    void stopRefreshTimer();
    bool isTimeLapseOn() const;
    // Every text and visibility, from the camera (each draw).
    void refreshStatus();
    // One timer tick: the battery and storage answers of the page.
    void refreshStorageAndBattery();

    // The buttons' actions.
    void editButtonDidTap();
    void buzzerButtonDidTap();
    void folderButtonDidTap();
    void upgradeButtonDidTap();
    void fwReleaseNoteButtonDidTap();
    // Unmounts the camera's disk and switches it into webcam mode; it comes back as a webcam.
    void webcamButtonDidTap();
    void msdcRecoverButtonDidTap();
    void webcamTestButtonDidTap();
    void formatButtonDidTap();
    void freeSpaceDescriptionButtonDidTap();

protected:
    void drawRect(const QRectF& dirtyRect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeViews();
    void setupLayout();
    void placeViews();
    void showBattery(StatusTableViewCellDelegate& page);
    void showStorage(StatusTableViewCellDelegate& page);
    void connectActions();
    // The panel, titled as the button, presented by the page on the next turn.
    template <class Panel>
    void presentPanel(const QPushButton& button);
    // The camera selected for the page's operation, which is then asked for it.
    void selectAndAsk(void (StatusTableViewCellDelegate::*operation)(const StatusModel&));
    // The switch did not happen: the row goes on as a disk's.
    void abandonModeChange();

    // The user label as the camera holds it; the label shows what fits of it.
    QString deviceName_;
};

// Whether the first camera's model has release notes (the row's version history).
bool hasReleaseNotesForFirstDevice();
