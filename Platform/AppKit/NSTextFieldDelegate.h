#pragma once

#include <string>

class NSTextField;

// Told of the user's editing in a text field. The base does nothing and handles no command.
class NSTextFieldDelegate {
public:
    virtual ~NSTextFieldDelegate() = default;
    // After each edit by the user; never after text set by code.
    virtual void controlTextDidChange(NSTextField& field) {}
    // When the field stops being edited (Return, or the focus leaves it).
    virtual void controlTextDidEndEditing(NSTextField& field) {}
    // A key command in the field ("insertNewline:" for Return); true when the
    // delegate handled it, so the field and the window do nothing more with it.
    virtual bool controlTextViewDoCommandBySelector(NSTextField& field, const std::string& selector) { return false; }
};
