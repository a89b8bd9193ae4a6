#pragma once

#include <QLabel>
#include <QWidget>

// A table cell with one text field (a label, its text shown as it is) across it.
class NSTableCellView : public QWidget {
public:
    explicit NSTableCellView(QWidget* parent = nullptr);

    QLabel* textField() const { return textField_; }

private:
    QLabel* textField_;
};
