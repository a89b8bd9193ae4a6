/*
 * Hands out the main window's pages: each accessor passes its controller class and storyboard
 * identifier to one template, which builds the controller on the first call and returns the same
 * one afterwards. pageAt turns a navigation index into a call of these accessors, so asking for an
 * index can itself build a page.
 */
#include "Stelvane_Body/Shell/RightViewContainer.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Settings/SettingsViewController.h"
#include "Stelvane_Body/Shell/WarningPageViewController.h"
#include "Stelvane_Body/Status/StatusViewController.h"
#include "Stelvane_Body/Tools/QXRToolViewController.h"

#include <stdexcept>

namespace {

// Lives as long as the process: never destroyed, so its views outlast every window.
template <class Page>
NSViewController& page(const char* identifier) {
    // There is one static for each Page type, not for each identifier. A throw in the initializer
    // leaves it unset, so the next call tries again.
    static auto* made = [identifier] {
        auto controller = NSStoryboard::storyboardWithName("Main").instantiateController<Page>(identifier);
        if (!controller) throw std::logic_error(std::string("scene ") + identifier + " is of another class");
        return new std::shared_ptr<Page>(std::move(controller));
    }();
    return **made;
}

}  // namespace

NSViewController& RightViewContainer::warningPage() {
    return page<WarningPageViewController>(WarningPageViewController::kIdentifier);
}
NSViewController& RightViewContainer::settingsPage() {
    return page<SettingsViewController>(SettingsViewController::kIdentifier);
}
NSViewController& RightViewContainer::statusPage() {
    return page<StatusViewController>(StatusViewController::kIdentifier);
}
NSViewController& RightViewContainer::toolsPage() {
    return page<QXRToolViewController>(QXRToolViewController::kIdentifier);
}

NSViewController* RightViewContainer::pageAt(long index) {
    // The warning page has no index: 3 or -1 gives nullptr.
    switch (index) {
    case 0: return &statusPage();
    case 1: return &settingsPage();
    case 2: return &toolsPage();
    default: return nullptr;
    }
}
