/*
 * Describes the visible top-level widgets as JSON trees and writes them to a file. windows()
 * starts a tree for each of them, and widget() adds class, state, geometry and text, then recurses
 * into the children. Menus are reached through the actions that open them, with actionsOf calling
 * back into widget().
 */
#include "Platform/AppKit/WindowDump.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocumentFragment>

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <typeinfo>

namespace {

using nlohmann::json;

// The widget's own C++ class (NSButton, not QPushButton).
std::string className(const QWidget& widget) {
    const char* mangled = typeid(widget).name();
    int status = 0;
    // The demangled name is allocated with malloc, so it is released with free. If demangling
    // fails, the mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : mangled;
}

std::string plain(const QLabel& label) {
    // A label in AutoText is judged by its content, as Qt does: "<b>Save</b>" gives "Save", while
    // a PlainText label keeps the tags.
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return (rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text()).toStdString();
}

// The text a person reads on the widget, if it shows one.
std::optional<std::string> textOf(const QWidget& widget) {
    if (widget.isWindow()) return widget.windowTitle().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return plain(*label);
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text().toStdString();
    // displayText is what is on screen, so a password field gives its mask characters and not what
    // was typed.
    if (auto* field = qobject_cast<const QLineEdit*>(&widget)) return field->displayText().toStdString();
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        // With nothing selected the index is -1 and the placeholder is what shows.
        return (combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText()).toStdString();
    }
    if (auto* box = qobject_cast<const QGroupBox*>(&widget)) return box->title().toStdString();
    if (auto* menu = qobject_cast<const QMenu*>(&widget)) return menu->title().toStdString();
    return std::nullopt;
}

json geometryOf(const QWidget& widget) {
    const QRect frame = widget.geometry();
    return {{"x", frame.x()}, {"y", frame.y()}, {"width", frame.width()}, {"height", frame.height()}};
}

json actionsOf(const QWidget& widget) {
    json actions = json::array();
    for (const QAction* action : widget.actions()) {
        json entry = {{"text", action->text().toStdString()},
                      {"enabled", action->isEnabled()},
                      {"visible", action->isVisible()},
                      {"separator", action->isSeparator()}};
        if (action->isCheckable()) entry["checked"] = action->isChecked();
        if (const QMenu* menu = action->menu()) entry["menu"] = WindowDump::widget(*menu);
        actions.push_back(std::move(entry));
    }
    return actions;
}

}  // namespace

json WindowDump::widget(const QWidget& widget) {
    json node = {{"class", className(widget)},
                 {"objectName", widget.objectName().toStdString()},
                 {"enabled", widget.isEnabled()},
                 {"visible", widget.isVisible()},
                 {"geometry", geometryOf(widget)}};
    // A widget kind without text gets no key at all; an empty label still gets an empty string.
    if (auto text = textOf(widget)) node[widget.isWindow() ? "title" : "text"] = *text;
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget); button && button->isCheckable()) {
        node["checked"] = button->isChecked();
    }
    if (qobject_cast<const QMenuBar*>(&widget) || qobject_cast<const QMenu*>(&widget)) node["actions"] = actionsOf(widget);
    json children = json::array();
    for (const QObject* child : widget.children()) {
        auto* childWidget = qobject_cast<const QWidget*>(child);
        // Child windows are left out here because windows() lists them itself when they are
        // visible. Hidden children stay in, marked by "visible".
        if (childWidget && !childWidget->isWindow()) children.push_back(WindowDump::widget(*childWidget));
    }
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

json WindowDump::windows() {
    json windows = json::array();
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) windows.push_back(widget(*window));
    }
    return {{"windows", std::move(windows)}};
}

bool WindowDump::writeTo(const std::string& file) {
    const std::filesystem::path target(file);
    std::filesystem::path temporary = target;
    // For "ui.json" this is "ui.json.partial" in the same directory, so the rename stays on one
    // file system and a reader never finds a half-written target.
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << windows().dump(2) << "\n";
        // Also fails if an earlier write or the opening failed, and the old target then stays
        // untouched.
        if (!out.flush()) return false;
    }
    std::error_code error;
    // With an error code given, a failed rename is returned as false and does not throw.
    std::filesystem::rename(temporary, target, error);
    return !error;
}
