#pragma once

#include <QLabel>
#include <QLineEdit>

#include <string>

class NSTextFieldDelegate;

// The editable text field, with the platform's delegate calls. A text field
// in its label form is a QLabel (labelWithString makes one as the platform does).
class NSTextField : public QLineEdit {
public:
    explicit NSTextField(QWidget* parent = nullptr);

    // Not selectable, not editable, no border, the system font of 13; the
    // text is shown as it is (a label's markup is the attributed string's).
    static QLabel* labelWithString(const std::string& text);

    // Not owned: it must outlive the field or be reset.
    NSTextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(NSTextFieldDelegate* delegate) { delegate_ = delegate; }

    std::string stringValue() const { return text().toStdString(); }
    // Tells the delegate nothing.
    void setStringValue(const std::string& value) { setText(QString::fromStdString(value)); }
    void setPlaceholderString(const std::string& placeholder) { setPlaceholderText(QString::fromStdString(placeholder)); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    NSTextFieldDelegate* delegate_ = nullptr;
};
