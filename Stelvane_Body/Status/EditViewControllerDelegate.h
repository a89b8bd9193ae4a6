#pragma once

#include <string>

class StatusModel;

// What the user-label editor hands over on OK, in this order, only for what changed.
class EditViewControllerDelegate {
public:
    virtual ~EditViewControllerDelegate() = default;
    virtual void didChangeUserLabel(const StatusModel& camera, const std::string& label) = 0;
    // 0: team sync off; 1 to 10: the group.
    virtual void didChangeTeamSyncGroup(const StatusModel& camera, int group) = 0;
    virtual void didChangeLeader(const StatusModel& camera, bool leader) = 0;
};
