/*
 * Plays the person's part in updater tests. Each call adds a line to a log, and those that carry a
 * callback run it before returning, so the updater gets its answer inside its own call.
 */
#include "RecordingUserDriver.h"

void RecordingUserDriver::showUpdateFound(const SUAppcastItem& item, std::function<void(SPUUserUpdateChoice)> reply) {
    shown.push_back("found " + item.versionString);
    offered.push_back(item);
    // Noted before replying, because the reply runs the caller's code; if that calls the driver
    // again, the log still keeps the order of events.
    reply(choice);
}

void RecordingUserDriver::showUpdateNotFound(std::function<void()> acknowledgement) {
    shown.push_back("not found");
    acknowledgement();
}

void RecordingUserDriver::showDownloadProgress(std::uint64_t receivedLength, std::uint64_t expectedLength) {
    // Nothing to answer here; 250 of 1000 bytes is noted as "progress 250/1000".
    shown.push_back("progress " + std::to_string(receivedLength) + "/" + std::to_string(expectedLength));
}

void RecordingUserDriver::showUpdaterError(const std::string& message, std::function<void()> acknowledgement) {
    shown.push_back("error " + message);
    acknowledgement();
}

void RecordingUserDriver::showReadyToRelaunch(std::function<void(bool)> reply) {
    shown.push_back("relaunch?");
    reply(relaunch);
}

void RecordingUserDriver::showArchiveKept(const std::filesystem::path& archive, std::function<void()> acknowledgement) {
    shown.push_back("kept " + archive.string());
    acknowledgement();
}
