#pragma once

#include "Platform/Updater/SPUHostBundle.h"

#include <filesystem>
#include <string>

// Puts the files of a verified archive (a tar archive, any compression, holding
// the installation's files at its root) in place of the installed ones.
class SPUInstaller {
public:
    struct Outcome {
        enum class Kind { installed, archiveKept, failed };
        Kind kind;
        std::filesystem::path keptArchive;  // archiveKept: where the archive now is
        std::string error;                  // failed: what went wrong
    };

    // The installed files are the old ones or the new ones, never a mix: the
    // archive is unpacked beside them and swapped in. Where nothing can be
    // written beside them, the archive stays where it is (the updates folder).
    static Outcome install(const std::filesystem::path& archive, const SPUHostBundle& host);
};
