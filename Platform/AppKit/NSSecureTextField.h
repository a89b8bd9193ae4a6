#pragma once

#include "Platform/AppKit/NSTextField.h"

// A text field that shows bullets for what is typed.
class NSSecureTextField : public NSTextField {
public:
    explicit NSSecureTextField(QWidget* parent = nullptr) : NSTextField(parent) { setEchoMode(QLineEdit::Password); }
};
