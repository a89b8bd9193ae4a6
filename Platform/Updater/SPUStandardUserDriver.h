#pragma once

#include "Platform/Updater/SPUHostBundle.h"
#include "Platform/Updater/SPUUserDriver.h"

#include <memory>
#include <string>
#include <vector>

class NSWindow;
class QLabel;
class QProgressBar;

// The updater's own windows: the offer (install, skip this version, remind me
// later) and the other questions as application-modal alerts, and a window
// with the progress of a download.
class SPUStandardUserDriver : public SPUUserDriver {
public:
    explicit SPUStandardUserDriver(const SPUHostBundle& host);
    ~SPUStandardUserDriver() override;

    void showUpdateFound(const SUAppcastItem& item, std::function<void(SPUUserUpdateChoice)> reply) override;
    void showUpdateNotFound(std::function<void()> acknowledgement) override;
    void showDownloadProgress(std::uint64_t receivedLength, std::uint64_t expectedLength) override;
    void showUpdaterError(const std::string& message, std::function<void()> acknowledgement) override;
    void showReadyToRelaunch(std::function<void(bool)> reply) override;
    void showArchiveKept(const std::filesystem::path& archive, std::function<void()> acknowledgement) override;
    void dismissUpdateInstallation() override;

    // The download's window while it is open, else nullptr.
    NSWindow* progressWindow() const;

private:
    void makeProgressWindow();

    const std::string name_;
    const std::string version_;
    std::shared_ptr<NSWindow> progressWindow_;
    QLabel* progressText_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
};
