#include "Stelvane_Body/Tools/DiskFormatWindowControl.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Tools/DiskFormatViewControl.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"

void DiskFormatWindowControl::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<DiskFormatWindowControl, DiskFormatViewControl>(kIdentifier);
    DiskFormatDialogOpener::setShared(std::make_shared<Opener>());
}

void DiskFormatWindowControl::Opener::open(const std::optional<std::string>& titleString) {
    MaintenanceDialog::open(MaintenanceDialogKind::diskFormat, [&](NSViewController& content) {
        if (auto* dialog = dynamic_cast<DiskFormatViewControl*>(&content)) dialog->titleString = titleString;
    });
}
