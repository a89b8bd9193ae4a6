#include "Platform/AppKit/NSPopUpButton.h"

NSPopUpButton::NSPopUpButton(QWidget* parent) : QComboBox(parent) {
    // activated comes from the user's choice only.
    connect(this, &QComboBox::activated, this, [this] {
        if (action_) action_(*this);
    });
}
