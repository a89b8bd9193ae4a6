#pragma once

#include <memory>
#include <string>

// What the camera status needs of the firmware service: the newest version of
// a model and how a version reads. The shell installs the firmware manager's
// answers at start-up; until then the service has answered nothing: no newest
// version, so any version is the newest, and versions read as they are. Any thread.
class FirmwareAnswers {
public:
    virtual ~FirmwareAnswers() = default;
    // "" when the service gave none.
    virtual std::string newestVersion(const std::string& model) = 0;
    virtual bool isLatest(const std::string& model, const std::string& currentVersion) = 0;
    virtual std::string displayVersion(const std::string& version) = 0;
    // Fetches the release notes afresh, in the caller's thread; whether the
    // copy is current with the service's afterwards.
    virtual bool refreshReleaseNotes() = 0;

    static std::shared_ptr<FirmwareAnswers> shared();
    static void setShared(std::shared_ptr<FirmwareAnswers> answers);
};
