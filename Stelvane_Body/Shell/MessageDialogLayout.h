#pragma once

#include <QSize>

#include <initializer_list>
#include <vector>

class NSImageView;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The look the message-style dialogs share: an icon at the top left, a bold
// title with a wrapping text beside it, and the buttons at the bottom right,
// on a fixed-size light grey view.
struct MessageDialogLayout {
    QWidget* view = nullptr;
    QGridLayout* grid = nullptr;
    NSImageView* icon = nullptr;
    QLabel* title = nullptr;
    QLabel* text = nullptr;

    // The buttons are made here, in the order given, the last one the default.
    static MessageDialogLayout make(QSize size, std::initializer_list<QPushButton**> buttons);
    // A row of buttons pushed to the trailing edge.
    static QHBoxLayout* buttonRow(const std::vector<QPushButton*>& buttons);
};
