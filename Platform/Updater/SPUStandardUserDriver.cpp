/*
 * Turns the updater's reports into windows. Questions and notices go through ask, which blocks in
 * a modal alert, so the reply or acknowledgement runs before the show method returns. Download
 * progress uses one ordinary window instead, made on the first report and reused until it is
 * dismissed. The error, relaunch and kept-archive reports close that window before they open their
 * alert.
 */
#include "Platform/Updater/SPUStandardUserDriver.h"

#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Runs an alert and answers the position of the button chosen; closing it counts as the last.
std::size_t ask(const std::string& message, const std::string& information, const std::vector<std::string>& buttons) {
    NSAlert alert;
    alert.setMessageText(message);
    alert.setInformativeText(information);
    for (const auto& title : buttons) alert.addButtonWithTitle(title);
    const NSModalResponse response = alert.runModal();
    const auto chosen = static_cast<std::size_t>(response - NSAlertFirstButtonReturn);
    // With three buttons, NSAlertFirstButtonReturn + 1 gives position 1, while a response below
    // the first button or three or more above it gives 2. The list must not be empty, since size()
    // - 1 would wrap around.
    return response < NSAlertFirstButtonReturn || chosen >= buttons.size() ? buttons.size() - 1 : chosen;
}

void tell(const std::string& message, const std::string& information) { ask(message, information, {"OK"}); }

}  // namespace

SPUStandardUserDriver::SPUStandardUserDriver(const SPUHostBundle& host) : name_(host.name), version_(host.version) {}

SPUStandardUserDriver::~SPUStandardUserDriver() { dismissUpdateInstallation(); }

void SPUStandardUserDriver::showUpdateFound(const SUAppcastItem& item, std::function<void(SPUUserUpdateChoice)> reply) {
    // The order must match the button titles below. Closing the alert counts as the last one, so
    // it dismisses the offer and does not skip the version.
    static constexpr SPUUserUpdateChoice choices[] = {SPUUserUpdateChoice::install, SPUUserUpdateChoice::skip,
                                                      SPUUserUpdateChoice::dismiss};
    reply(choices[ask("A new version of " + name_ + " is available!",
                      name_ + " " + item.displayVersionString + " is now available; you have " + version_ +
                          ". Would you like to install it now?",
                      {"Install Update", "Skip This Version", "Remind Me Later"})]);
}

void SPUStandardUserDriver::showUpdateNotFound(std::function<void()> acknowledgement) {
    tell("You're up to date!", name_ + " " + version_ + " is the newest version available.");
    acknowledgement();
}

void SPUStandardUserDriver::showDownloadProgress(std::uint64_t receivedLength, std::uint64_t expectedLength) {
    if (!progressWindow_) makeProgressWindow();
    // An expected length of 0 means unknown, so such a download does not count as done however
    // much has arrived.
    const bool done = expectedLength > 0 && receivedLength >= expectedLength;
    progressText_->setText(done ? "Installing the update…" : "Downloading the update…");
    // In thousandths, which fit the bar's int. Until bytes are counted the bar
    // has no range: it shows only that something is under way.
    const bool measured = expectedLength > 0 && receivedLength > 0;
    progressBar_->setRange(0, measured ? 1000 : 0);
    // 300 of 1200 bytes gives 250. The smaller length is used so that 1500 of 1200 still gives
    // 1000, the end of the range.
    progressBar_->setValue(measured ? static_cast<int>(std::min(receivedLength, expectedLength) * 1000 / expectedLength)
                                    : 0);
    progressWindow_->makeKeyAndOrderFront();
}

void SPUStandardUserDriver::makeProgressWindow() {
    progressWindow_ = std::make_shared<NSWindow>();
    progressWindow_->setTitle("Updating " + name_);
    progressWindow_->setResizable(false);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    progressText_ = new QLabel;
    progressText_->setMinimumWidth(300);
    progressBar_ = new QProgressBar;
    progressBar_->setTextVisible(false);
    // Adding them to the layout makes the label and the bar children of content, so the two raw
    // pointers are valid only as long as it lives.
    layout->addWidget(progressText_);
    layout->addWidget(progressBar_);
    progressWindow_->setContentView(content);
}

void SPUStandardUserDriver::showUpdaterError(const std::string& message, std::function<void()> acknowledgement) {
    // The alert blocks until it is answered, and the progress window would stay open behind it all
    // that time.
    dismissUpdateInstallation();
    tell("Update Error!", message);
    acknowledgement();
}

void SPUStandardUserDriver::showReadyToRelaunch(std::function<void(bool)> reply) {
    dismissUpdateInstallation();
    // Only the first button answers true; closing the alert counts as "Later" and answers false.
    reply(ask(name_ + " has been updated.", "Restart " + name_ + " to use the new version.",
              {"Restart Now", "Later"}) == 0);
}

void SPUStandardUserDriver::showArchiveKept(const std::filesystem::path& archive,
                                            std::function<void()> acknowledgement) {
    dismissUpdateInstallation();
    tell(name_ + " could not be updated in place.",
         "Its installation folder cannot be written. The checked update is kept in \"" + archive.string() +
             "\"; install it from there.");
    acknowledgement();
}

// May be called again when nothing is open: the reports above call it, the updater does so when
// its session ends, and the destructor does too. The pointers are cleared because their widgets
// belong to the closed window.
void SPUStandardUserDriver::dismissUpdateInstallation() {
    if (!progressWindow_) return;
    progressWindow_->close();
    progressWindow_.reset();
    progressText_ = nullptr;
    progressBar_ = nullptr;
}

NSWindow* SPUStandardUserDriver::progressWindow() const { return progressWindow_.get(); }
