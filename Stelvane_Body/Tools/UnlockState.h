#pragma once

// What the unlock dialog leaves for its openers. Written on the main thread.

#include "Stelvane_Body/Tools/SharedValue.h"

#include <atomic>
#include <cstdint>
#include <string>

// 1 when the last unlock was accepted; 0 for a wrong password, Cancel, a
// closed window or a forgotten password, and while the dialog is open.
inline std::atomic<std::uint8_t> unlockResult{0};
// True: a right password reveals the camera's hidden storage; false: it
// unlocks the camera for the next maintenance command.
inline std::atomic<bool> openStorageAfterUnlock{false};
// The dialog speaks of disabling the password before a firmware upgrade.
inline std::atomic<bool> isUnlockForFirmwareUpgrade{false};
// The password of the last successful unlock, for the password checks of the
// maintenance steps after it. In memory only, until the application quits.
SharedValue<std::string>& lastUnlockPassword();
