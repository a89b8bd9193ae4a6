#pragma once

#include "Platform/AppKit/NSWindowController.h"
#include "Stelvane_Body/Device/DiskFormatDialogOpener.h"

class NSStoryboard;

// The disk-format dialog's window.
class DiskFormatWindowControl : public NSWindowController {
public:
    static constexpr const char* kIdentifier = "DiskFormatWindowControl";

    using NSWindowController::NSWindowController;

    // The scene, and the opener that the device gathering and the pages use.
    static void registerScene(NSStoryboard& storyboard);

    // Runs the dialog of the storyboard "Main" as a maintenance dialog.
    class Opener : public DiskFormatDialogOpener {
    public:
        void open(int deviceIndex, const CommandDictionary& commands,
                  const std::optional<std::string>& titleString) override;
    };
};
