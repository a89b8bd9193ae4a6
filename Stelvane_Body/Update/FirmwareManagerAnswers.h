#pragma once

#include "Stelvane_Body/Device/FirmwareAnswers.h"

// The camera status's firmware answers from FirmwareManager::shared; the
// release notes come through the second client, firmwareManager().
class FirmwareManagerAnswers : public FirmwareAnswers {
public:
    std::string newestVersion(const std::string& model) override;
    bool isLatest(const std::string& model, const std::string& currentVersion) override;
    std::string displayVersion(const std::string& version) override;
    bool refreshReleaseNotes() override;
};
