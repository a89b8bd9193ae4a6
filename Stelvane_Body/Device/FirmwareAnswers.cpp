/*
 * Supplies the default answers and forwards the shared accessors to a ServiceSlot, which is given
 * the default's type along with the interface.
 */
#include "Stelvane_Body/Device/FirmwareAnswers.h"

#include "Stelvane_Body/Device/ServiceSlot.h"

namespace {

class NoFirmwareAnswers : public FirmwareAnswers {
public:
    std::string newestVersion(const std::string&) override { return ""; }
    bool isLatest(const std::string&, const std::string&) override { return true; }
    std::string displayVersion(const std::string& version) override { return version; }
    // Nothing is fetched here, so the result must not claim a current copy.
    bool refreshReleaseNotes() override { return false; }
};

using InstalledAnswers = ServiceSlot<FirmwareAnswers, NoFirmwareAnswers>;

}  // namespace

std::shared_ptr<FirmwareAnswers> FirmwareAnswers::shared() { return InstalledAnswers::get(); }

void FirmwareAnswers::setShared(std::shared_ptr<FirmwareAnswers> answers) { InstalledAnswers::set(std::move(answers)); }
