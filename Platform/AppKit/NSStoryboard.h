#pragma once

#include "Platform/AppKit/NSObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class NSApplicationDelegate;
class NSViewController;
class NSWindowController;

// Scenes by identifier, their content built in code. Main thread only.
class NSStoryboard {
public:
    using ControllerFactory = std::function<std::shared_ptr<NSObject>()>;
    using WindowControllerFactory = std::function<std::shared_ptr<NSWindowController>()>;
    using ContentFactory = std::function<std::shared_ptr<NSViewController>()>;
    using DelegateFactory = std::function<std::shared_ptr<NSApplicationDelegate>()>;

    // Made empty on first use.
    static NSStoryboard& storyboardWithName(const std::string& name);

    void registerController(const std::string& identifier, ControllerFactory make);
    // A window scene: instantiating it makes the content (its view loaded), a
    // window holding it and the controller, then calls windowDidLoad.
    void registerWindowController(const std::string& identifier, WindowControllerFactory makeController,
                                  ContentFactory makeContent);
    template <class Controller>
    void registerController(const std::string& identifier) {
        registerController(identifier, [] { return std::make_shared<Controller>(); });
    }
    template <class Controller, class Content>
    void registerWindowController(const std::string& identifier) {
        registerWindowController(identifier, [] { return std::make_shared<Controller>(); },
                                 [] { return std::make_shared<Content>(); });
    }
    void setInitialController(const std::string& identifier) { initialIdentifier_ = identifier; }
    void setApplicationDelegate(DelegateFactory make) { makeDelegate_ = std::move(make); }

    bool containsController(const std::string& identifier) const { return scenes_.contains(identifier); }
    // Throws std::invalid_argument for an identifier of no scene.
    std::shared_ptr<NSObject> instantiateControllerWithIdentifier(const std::string& identifier) const;
    // nullptr when the scene is not a T.
    template <class T>
    std::shared_ptr<T> instantiateController(const std::string& identifier) const {
        return std::dynamic_pointer_cast<T>(instantiateControllerWithIdentifier(identifier));
    }
    // nullptr without an initial controller.
    std::shared_ptr<NSObject> instantiateInitialController() const;
    // nullptr without a delegate.
    std::shared_ptr<NSApplicationDelegate> instantiateApplicationDelegate() const;

private:
    explicit NSStoryboard(std::string name) : name_(std::move(name)) {}

    std::string name_;
    std::map<std::string, ControllerFactory> scenes_;
    std::string initialIdentifier_;
    DelegateFactory makeDelegate_;
};
