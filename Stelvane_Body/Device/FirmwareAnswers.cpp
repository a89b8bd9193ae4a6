#include "Stelvane_Body/Device/FirmwareAnswers.h"

#include <atomic>
#include <cassert>

namespace {

class NoFirmwareAnswers : public FirmwareAnswers {
public:
    std::string newestVersion(const std::string&) override { return ""; }
    bool isLatest(const std::string&, const std::string&) override { return true; }
    std::string displayVersion(const std::string& version) override { return version; }
    bool refreshReleaseNotes() override { return false; }
};

std::atomic<std::shared_ptr<FirmwareAnswers>>& currentFirmwareAnswers() {
    static auto* answers = new std::atomic<std::shared_ptr<FirmwareAnswers>>(std::make_shared<NoFirmwareAnswers>());
    return *answers;
}

}  // namespace

std::shared_ptr<FirmwareAnswers> FirmwareAnswers::shared() { return currentFirmwareAnswers().load(); }

void FirmwareAnswers::setShared(std::shared_ptr<FirmwareAnswers> answers) {
    assert(answers);
    currentFirmwareAnswers().store(std::move(answers));
}
