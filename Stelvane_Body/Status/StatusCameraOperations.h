#pragma once

#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Status/CameraStatusWrites.h"
#include "Stelvane_Body/Status/EditViewControllerDelegate.h"

class NSViewController;

// What the status page does to a camera: the editor's label, team-sync and
// leader changes, the buzzer, opening its storage and starting a firmware
// upgrade. Each successful change is kept in the camera's record and
// announced with statusDidGet. Main thread only.
class StatusCameraOperations : public EditViewControllerDelegate {
public:
    void didChangeUserLabel(const StatusModel& camera, const std::string& label) override;
    void didChangeTeamSyncGroup(const StatusModel& camera, int group) override;
    void didChangeLeader(const StatusModel& camera, bool leader) override;
    void findDevice(const StatusModel& camera);
    // The camera's volume in the file browser; for a locked camera the unlock,
    // presented from the page, which reveals the storage itself.
    void openFolder(const StatusModel& camera, NSViewController& page);
    // The upgrade dialog, after the unlock for a camera with a password.
    void upgradeFirmware(const StatusModel& camera);

    // The message dialog "Fail" for a camera that cannot be reached.
    static void showDeviceNotFoundDialog();

private:
    // Writes the step; on success keeps its value and announces it. False when the write failed.
    static bool run(const StatusModel& camera, io_service_t service, const CameraStatusWrites::Step& step);
};
