#pragma once

#include "Stelvane_Body/Status/BatteryCapacity.h"
#include "Stelvane_Body/Status/RemainingRecordingTime.h"

#include <memory>
#include <optional>
#include <utility>

class EditViewControllerDelegate;
class NSViewController;
class StatusModel;

// What a status row asks of its page.
class StatusTableViewCellDelegate {
public:
    virtual ~StatusTableViewCellDelegate() = default;

    // Whether the camera charges, and its charge; absent when it cannot be read.
    virtual std::optional<std::pair<bool, BatteryCapacity>> batteryState(const StatusModel& camera) = 0;
    // Free bytes and seconds of recording; absent without a volume.
    virtual std::optional<RemainingRecordingTime::StorageState> storageState(const StatusModel& camera) = 0;
    // Presents the panel from the page as a modal window, on the next turn of the main queue.
    virtual void presentModally(std::shared_ptr<NSViewController> controller) = 0;
    // Presents the controller from the page as a modal window now.
    virtual void presentAsModalWindow(std::shared_ptr<NSViewController> controller) = 0;
    // Who carries out what the row's label editor hands over.
    virtual std::weak_ptr<EditViewControllerDelegate> editViewControllerDelegate() = 0;
    // The buzzer.
    virtual void findDevice(const StatusModel& camera) = 0;
    virtual void openFolder(const StatusModel& camera) = 0;
    virtual void upgradeFirmware(const StatusModel& camera) = 0;
};
