/*
 * Passes a line edit's signals and its Return key on to a delegate, and acts as an ordinary
 * QLineEdit when there is none.
 */
#include "Platform/AppKit/NSTextField.h"

#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSTextFieldDelegate.h"

#include <QKeyEvent>

NSTextField::NSTextField(QWidget* parent) : QLineEdit(parent) {
    // textEdited comes from the user's edits only, as controlTextDidChange: must.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (delegate_) delegate_->controlTextDidChange(*this);
    });
    // Qt emits this when Return is accepted and when the field loses focus.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (delegate_) delegate_->controlTextDidEndEditing(*this);
    });
}

QLabel* NSTextField::labelWithString(const std::string& text) {
    auto* label = new QLabel(QString::fromStdString(text));
    // Otherwise Qt would guess the format and could render markup in the text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(NSFont::systemFontOfSize(13));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

void NSTextField::keyPressEvent(QKeyEvent* event) {
    const bool newline = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // When the delegate returns true the base class never sees the key, so this press does not end
    // editing. Return and the keypad's Enter count alike.
    if (newline && delegate_ && delegate_->controlTextViewDoCommandBySelector(*this, "insertNewline:")) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
