/*
 * Builds the menu bar and connects its actions to free functions, which look up the About window
 * or the application delegate only when the action is triggered.
 */
#include "Stelvane_Body/Shell/MainMenu.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Platform/Foundation/Bundle.h"
#include "Stelvane_Body/Shell/About.h"
#include "Stelvane_Body/Shell/AppDelegate.h"

#include <QLayout>
#include <QMenuBar>

namespace {

void showAbout() {
    if (auto about = NSStoryboard::storyboardWithName("Main").instantiateController<NSWindowController>(About::kIdentifier)) {
        about->showWindow();
    }
}

void checkForSoftwareUpdate() {
    // The cast gives null when there is no delegate or it is of another type, and the action then
    // does nothing.
    if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(NSApplication::shared().delegate())) {
        delegate->checkForSoftwareUpdate();
    }
}

}  // namespace

void MainMenu::install(NSWindow& window) {
    // The bundle's name goes into the menu title and two entries; without one they read, for
    // example, "About Stelvane Body".
    const QString name = QString::fromStdString(Bundle::main()->name().value_or("Stelvane Body"));
    auto* bar = new QMenuBar(window.widget());
    QMenu* menu = bar->addMenu(name);
    QObject::connect(menu->addAction("About " + name), &QAction::triggered, showAbout);
    QObject::connect(menu->addAction("Check for Updates…"), &QAction::triggered, checkForSoftwareUpdate);
    menu->addSeparator();
    QAction* quit = menu->addAction("Quit " + name);
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, [] { NSApplication::shared().terminate(); });
    // The layout places the bar above the window's content. The window's widget must therefore
    // already have a layout when install is called.
    window.widget()->layout()->setMenuBar(bar);
}
