#pragma once

#include <QSize>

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

    // The buttons are made here: Cancel (Escape) left of OK, the default button (Return).
    static MessageDialogLayout make(QSize size, QPushButton*& cancel, QPushButton*& ok);
    // A row of buttons pushed to the trailing edge, the platform's spacing apart.
    static QHBoxLayout* buttonRow(const std::vector<QPushButton*>& buttons);
};
