/*
 * Registers the disk format window with the storyboard and installs the shared opener, which
 * selects the camera and then runs the dialog modally.
 */
#include "Stelvane_Body/Tools/DiskFormatWindowControl.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Tools/DiskFormatViewControl.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"

void DiskFormatWindowControl::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<DiskFormatWindowControl, DiskFormatViewControl>(kIdentifier);
    DiskFormatDialogOpener::setShared(std::make_shared<Opener>());
}

void DiskFormatWindowControl::Opener::open(int deviceIndex, const CommandDictionary& commands,
                                           const std::optional<std::string>& titleString) {
    // Must come first: it sets diskFormatState back to ready, and the view chooses between
    // question and outcome by that byte.
    selectDiskFormatCamera(deviceIndex, commands);
    // The lambda runs inside open, before the modal run starts, so its captured references are
    // still valid.
    MaintenanceDialog::open(MaintenanceDialogKind::diskFormat, [&](NSViewController& content) {
        if (auto* dialog = dynamic_cast<DiskFormatViewControl*>(&content)) dialog->titleString = titleString;
    });
}
