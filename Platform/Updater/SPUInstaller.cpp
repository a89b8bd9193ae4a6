/*
 * Replaces an installation by unpacking the archive into a hidden folder beside it and then
 * swapping whole folders with renames. The order matters: the archive is unpacked and checked
 * before the old folder moves aside, and if the new one then cannot take its place, the old one is
 * moved back. Both temporary folders delete themselves on return unless told otherwise.
 */
#include "Platform/Updater/SPUInstaller.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Process.h"

#include <QTemporaryDir>

namespace fs = std::filesystem;
using Outcome = SPUInstaller::Outcome;

namespace {

Outcome failed(std::string error) { return {Outcome::Kind::failed, {}, std::move(error)}; }

// A new empty folder beside `target`, removed with everything in it when it goes.
QTemporaryDir siblingFolder(const fs::path& target, const char* role) {
    // For a target /opt/app and the role "update" this gives /opt/.app.update-XXXXXX, whose X's
    // QTemporaryDir replaces. Sharing the parent folder lets rename move it, which does not work
    // across file systems.
    const fs::path pattern = target.parent_path() / ("." + target.filename().string() + "." + role + "-XXXXXX");
    return QTemporaryDir(QString::fromStdString(pattern.string()));
}

fs::path folderPath(const QTemporaryDir& folder) { return folder.path().toStdString(); }

bool unpack(const fs::path& archive, const fs::path& folder) {
    const auto outcome = Process::run({.executable = "/usr/bin/tar",
                                       .arguments = {"-xf", archive.string(), "-C", folder.string(), "--no-same-owner"},
                                       .standardInput = {},
                                       .errorsIntoOutput = true});
    if (outcome.launched && outcome.status == 0) return true;
    Log::line("tar: " + outcome.output);
    return false;
}

}  // namespace

Outcome SPUInstaller::install(const fs::path& archive, const SPUHostBundle& host) {
    fs::path target = host.installationFolder.lexically_normal();
    // A trailing slash leaves the file name empty, so /opt/app/ becomes /opt/app; otherwise the
    // siblings would be made inside the installation.
    if (target.filename().empty()) target = target.parent_path();
    if (!target.is_absolute() || target == target.root_path()) return failed("The installation folder is not known.");
    QTemporaryDir staging = siblingFolder(target, "update");
    if (!staging.isValid()) return {Outcome::Kind::archiveKept, archive, {}};
    if (!unpack(archive, folderPath(staging))) return failed("The update archive could not be unpacked.");
    // tar can succeed on an archive without entries, and the swap would then put an empty folder
    // in place.
    if (fs::is_empty(folderPath(staging))) return failed("The update archive holds no files.");

    std::error_code error;
    const bool hadInstallation = fs::exists(target);
    // QTemporaryDir makes folders for the owner alone, and rename keeps that mode.
    fs::permissions(folderPath(staging),
                    hadInstallation ? fs::status(target).permissions()
                                    : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec,
                    error);
    // The old installation moves into an empty folder (rename may replace one),
    // which takes it away when it goes.
    QTemporaryDir previous = siblingFolder(target, "previous");
    if (hadInstallation) {
        if (!previous.isValid()) return failed("The installed files could not be moved aside.");
        fs::rename(target, folderPath(previous), error);
        if (error) return failed("The installed files could not be moved aside: " + error.message());
    }
    fs::rename(folderPath(staging), target, error);
    if (!error) {
        // The folder now lives at the target, so nothing is left to remove under its old name.
        staging.setAutoRemove(false);
        return {Outcome::Kind::installed, {}, {}};
    }
    std::string reason = "The update could not be put in place: " + error.message();
    if (hadInstallation) {
        fs::rename(folderPath(previous), target, error);
        if (error) {
            // The destructor would otherwise delete the only copy of the old installation.
            previous.setAutoRemove(false);
            reason += "; the previous installation is in " + folderPath(previous).string();
        }
    }
    return failed(reason);
}
