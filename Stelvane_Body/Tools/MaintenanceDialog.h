#pragma once

#include "Platform/Foundation/DispatchQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class NSViewController;
class NSWindow;

// The maintenance dialogs, in the order in which the re-detection looks for
// the one to re-open.
enum class MaintenanceDialogKind { resetAll, passwordSetting, diskFormat, resetDefault, fwUpgrade };

// How a maintenance dialog is opened and closed. Main thread only.
class MaintenanceDialog {
public:
    static constexpr MaintenanceDialogKind kAll[] = {
        MaintenanceDialogKind::resetAll, MaintenanceDialogKind::passwordSetting, MaintenanceDialogKind::diskFormat,
        MaintenanceDialogKind::resetDefault, MaintenanceDialogKind::fwUpgrade};

    // Its window controller's identifier in the storyboard "Main".
    static const char* identifier(MaintenanceDialogKind kind);
    static std::shared_ptr<NSWindow>& window(MaintenanceDialogKind kind);
    static std::atomic<std::uint8_t>& state(MaintenanceDialogKind kind);

    // Instantiates the dialog's window controller from the storyboard "Main",
    // keeps its window in the dialog's global, lets `prepare` see the content
    // and runs the window application-modally, its close box out of use while
    // the dialog works; returns when the run has ended. A storyboard without
    // such a window scene shows nothing.
    static void open(MaintenanceDialogKind kind, const std::function<void(NSViewController&)>& prepare = {});
    // Closes the content's window and aborts its modal run, not another on top of it.
    static void close(NSViewController& content);
    // The OK click: closes a dialog whose run has ended, ignores one that is
    // not ready, and otherwise shows it busy and starts `work` on a worker,
    // handing it the window OK was pressed in (the re-detection's owner).
    static void runOnOK(NSViewController& content, MaintenanceDialogKind kind, const std::function<void()>& showBusy,
                        std::function<void(std::weak_ptr<NSWindow> shownIn)> work, QoS qos = QoS::background);
};
