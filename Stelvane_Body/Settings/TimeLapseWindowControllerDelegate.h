#pragma once

// Told by the time-lapse schedule dialog that it has finished with OK
// (whether or not the camera took the schedule).
class TimeLapseWindowControllerDelegate {
public:
    virtual ~TimeLapseWindowControllerDelegate() = default;
    virtual void timeLapseSettingDidChange() = 0;
};
