/*
 * Opens the message dialog from the storyboard and blocks in a modal run until the dialog's
 * content aborts it.
 */
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"

#include <stdexcept>

void MsgDialogWindowController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerWindowController<MsgDialogWindowController, MsgDialogViewController>(kIdentifier);
}

void MsgDialogWindowController::showFromMainStoryboard() {
    auto loaded = NSStoryboard::storyboardWithName("Main").instantiateController<NSWindowController>(kIdentifier);
    // A missing scene or window is a programming error, reported before the window is used.
    if (!loaded || !loaded->window()) throw std::logic_error("The storyboard has no message dialog window");
    // A local controller is enough, since showModal returns after the modal run has ended.
    MsgDialogWindowController controller(loaded->window());
    controller.showModal(loaded->window());
}

void MsgDialogWindowController::showModal(const std::shared_ptr<NSWindow>& window) {
    setWindow(window);
    window->setResizable(false);
    NSApplication::shared().runModalForWindow(*window);
}
