#pragma once

// What the unlock dialog leaves for its openers. Written on the main thread,
// except unlockResult, which the dialog's password check sets on its queue.

#include <atomic>
#include <cstdint>

// 1 when the last unlock was accepted; 0 for a wrong password, Cancel or a
// forgotten password.
inline std::atomic<std::uint8_t> unlockResult{0};
// True: a right password reveals the camera's hidden storage; false: it
// unlocks the camera for the next maintenance command.
inline std::atomic<bool> openStorageAfterUnlock{false};
// The dialog speaks of disabling the password before a firmware upgrade.
inline std::atomic<bool> isUnlockForFirmwareUpgrade{false};
