#include "Platform/AppKit/NSApplicationMain.h"

#include "Platform/AppKit/NSApplication.h"

#include <QApplication>

int NSApplicationMain(int argc, char* argv[]) {
    static int qtArgc = argc;  // QApplication keeps a reference
    // Lives as long as the process, like the NSApplication that needs it.
    new QApplication(qtArgc, argv);
    return NSApplication::shared().run();
}
