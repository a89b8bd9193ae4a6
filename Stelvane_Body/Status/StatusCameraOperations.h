#pragma once

#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Status/CameraStatusWrites.h"
#include "Stelvane_Body/Status/EditViewControllerDelegate.h"

// The camera writes of the status page: the editor's label, team-sync and
// leader changes and the buzzer. Each successful change is kept in the
// camera's record and announced with statusDidGet. Main thread only.
class StatusCameraOperations : public EditViewControllerDelegate {
public:
    void didChangeUserLabel(const StatusModel& camera, const std::string& label) override;
    void didChangeTeamSyncGroup(const StatusModel& camera, int group) override;
    void didChangeLeader(const StatusModel& camera, bool leader) override;
    void findDevice(const StatusModel& camera);

    // The message dialog "Fail" for a camera that cannot be reached.
    static void showDeviceNotFoundDialog();

private:
    // Writes the step; on success keeps its value and announces it. False when the write failed.
    static bool run(const StatusModel& camera, io_service_t service, const CameraStatusWrites::Step& step);
};
