#include "Stelvane_Body/Tools/BusyDialogGuard.h"

#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSWindow.h"

#include <QWidget>

#include <algorithm>
#include <memory>

void BusyDialogGuard::guard(NSWindow& window) {
    static const auto* shared = new std::shared_ptr<BusyDialogGuard>(std::make_shared<BusyDialogGuard>());
    window.setDelegate(*shared);
}

// The indicator is no QObject of its own kind, so the window's widgets are looked through.
bool BusyDialogGuard::windowShouldClose(NSWindow& sender) {
    const QWidget* shown = sender.widget();
    return std::ranges::none_of(shown->findChildren<QWidget*>(), [shown](const QWidget* part) {
        return dynamic_cast<const NSProgressIndicator*>(part) && part->isVisibleTo(shown);
    });
}
