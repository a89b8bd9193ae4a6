#pragma once

// What the maintenance dialogs (disk format, reset to defaults, reset all,
// password setting, firmware upgrade) share with their openers and with the
// re-detection: each dialog's window and state byte, the password dialog's
// mode, and the camera being maintained. Openers and the re-detection's
// result write them on the main thread; workers write a state byte and
// currentUID on their queues, the re-detection reads on its timer's queue.

#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Tools/SharedValue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class NSWindow;

// The state byte of every maintenance dialog: what it shows when it loads.
inline constexpr std::uint8_t kDialogReady = 0;   // its question; OK starts the worker
inline constexpr std::uint8_t kDialogDone = 1;    // success; OK closes
inline constexpr std::uint8_t kDialogFailed = 2;  // failure; OK closes

// The window of each dialog, kept after it closes until replaced: users also
// ask whether it is visible. Main thread only.
std::shared_ptr<NSWindow>& fwUpgradeWindow();
std::shared_ptr<NSWindow>& diskFormatWindow();
std::shared_ptr<NSWindow>& resetDefaultWindow();
std::shared_ptr<NSWindow>& resetAllWindow();
std::shared_ptr<NSWindow>& passwordSettingWindow();

inline std::atomic<std::uint8_t> fwUpgradeState{kDialogReady};
inline std::atomic<std::uint8_t> diskFormatState{kDialogReady};
inline std::atomic<std::uint8_t> resetDefaultState{kDialogReady};
inline std::atomic<std::uint8_t> resetAllState{kDialogReady};
inline std::atomic<std::uint8_t> passwordSettingState{kDialogReady};

// What the password dialog does: 0 set, 1 change, 2 disable.
inline std::atomic<std::uint8_t> passwordSettingMode{0};

// The command dictionary of the camera the running maintenance, unlock or
// upgrade dialog addresses.
SharedValue<CommandDictionary>& currentCmdDic();
// The unique id of the camera being maintained; the re-detection waits for it.
SharedValue<std::string>& currentUID();

// Makes the camera at deviceIndex, with its commands, the disk-format
// dialog's camera, its dialog ready to ask. Main thread only.
void selectDiskFormatCamera(int deviceIndex, const CommandDictionary& commands);

// The re-detection has seen a driver service whose serial holds currentUID.
inline std::atomic<bool> asyncFindServiceFound{false};
// The re-detection's "stopDetection" line is written and not yet re-armed.
inline std::atomic<bool> stopDetectionLogged{false};
