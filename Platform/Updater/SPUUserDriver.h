#pragma once

#include "Platform/Updater/SUAppcastItem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

enum class SPUUserUpdateChoice { install, skip, dismiss };

// What the updater shows a person and what they answer. Every call comes on
// the main thread; every reply is called once, on the main thread, when the
// person has answered (it may be called before the call returns).
class SPUUserDriver {
public:
    virtual ~SPUUserDriver() = default;

    // A check the person started found `item`: install, skip this version or remind later.
    virtual void showUpdateFound(const SUAppcastItem& item, std::function<void(SPUUserUpdateChoice)> reply) = 0;
    // A check the person started found nothing newer.
    virtual void showUpdateNotFound(std::function<void()> acknowledgement) = 0;
    // Either length is 0 while it is not known.
    virtual void showDownloadProgress(std::uint64_t receivedLength, std::uint64_t expectedLength) = 0;
    virtual void showUpdaterError(const std::string& message, std::function<void()> acknowledgement) = 0;
    // The update is installed; true restarts the application now.
    virtual void showReadyToRelaunch(std::function<void(bool relaunch)> reply) = 0;
    // The installation folder cannot be written: the verified archive waits at `archive`.
    virtual void showArchiveKept(const std::filesystem::path& archive, std::function<void()> acknowledgement) = 0;
    // The update session is over: close whatever is still open.
    virtual void dismissUpdateInstallation() = 0;
};
