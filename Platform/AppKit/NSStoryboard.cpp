/*
 * Stores factories under string identifiers and runs one whenever its scene is asked for; what it
 * builds is not cached here. Window scenes are wrapped into the same kind of factory as plain
 * ones, so a single lookup serves both. Registration has to come before instantiation, since an
 * unknown identifier throws.
 */
#include "Platform/AppKit/NSStoryboard.h"

#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"

#include <stdexcept>

NSStoryboard& NSStoryboard::storyboardWithName(const std::string& name) {
    static std::map<std::string, NSStoryboard> storyboards;
    // For a known name the temporary is dropped and the stored scenes stay. Map nodes do not move,
    // so the reference remains good as more storyboards are added.
    return storyboards.try_emplace(name, NSStoryboard(name)).first->second;
}

void NSStoryboard::registerController(const std::string& identifier, ControllerFactory make) {
    scenes_.insert_or_assign(identifier, std::move(make));
}

void NSStoryboard::registerWindowController(const std::string& identifier, WindowControllerFactory makeController,
                                            ContentFactory makeContent) {
    registerController(identifier, [makeController = std::move(makeController), makeContent = std::move(makeContent)] {
        auto window = NSWindow::windowWithContentViewController(makeContent());
        auto controller = makeController();
        controller->setWindow(std::move(window));
        // Called last, so the controller already has its window and content.
        controller->windowDidLoad();
        return std::static_pointer_cast<NSObject>(controller);
    });
}

std::shared_ptr<NSObject> NSStoryboard::instantiateControllerWithIdentifier(const std::string& identifier) const {
    auto scene = scenes_.find(identifier);
    if (scene == scenes_.end()) {
        throw std::invalid_argument("Storyboard (" + name_ + ") doesn't contain a controller with identifier '" +
                                    identifier + "'");
    }
    return scene->second();
}

std::shared_ptr<NSObject> NSStoryboard::instantiateInitialController() const {
    // An initial identifier that was set but never registered throws rather than giving nullptr.
    return initialIdentifier_.empty() ? nullptr : instantiateControllerWithIdentifier(initialIdentifier_);
}

std::shared_ptr<NSApplicationDelegate> NSStoryboard::instantiateApplicationDelegate() const {
    return makeDelegate_ ? makeDelegate_() : nullptr;
}
