/*
 * Builds the widget tree shared by message-style dialogs and hands its parts back for the caller
 * to fill. The icon, title and text come out in the returned struct, the two buttons through the
 * reference parameters, with empty button titles.
 */
#include "Stelvane_Body/Shell/MessageDialogLayout.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

MessageDialogLayout MessageDialogLayout::make(QSize size, QPushButton*& cancel, QPushButton*& ok) {
    MessageDialogLayout layout;
    layout.view = new QWidget;
    layout.view->setFixedSize(size);
    CALayer::layerFor(*layout.view).setBackgroundColor(NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1));
    layout.grid = new QGridLayout(layout.view);
    layout.grid->setContentsMargins(24, 22, 20, 16);
    layout.grid->setHorizontalSpacing(18);
    layout.grid->setVerticalSpacing(6);

    layout.icon = new NSImageView;
    layout.icon->setFixedSize(52, 52);
    // The icon spans rows 0 and 1, standing beside both the title and the text.
    layout.grid->addWidget(layout.icon, 0, 0, 2, 1, Qt::AlignTop);

    layout.title = new QLabel;
    layout.title->setFont(NSFont::boldSystemFontOfSize(15));
    layout.text = new QLabel;
    layout.text->setFont(NSFont::systemFontOfSize(13));
    layout.text->setWordWrap(true);
    layout.grid->addWidget(layout.title, 0, 1);
    layout.grid->addWidget(layout.text, 1, 1, Qt::AlignTop);
    // Row 1 and column 1 take the spare space, which keeps the buttons at the bottom and gives the
    // text the width left by the icon.
    layout.grid->setRowStretch(1, 1);
    layout.grid->setColumnStretch(1, 1);

    cancel = NSButton::buttonWithTitle("", NSButton::kEscapeKey);
    ok = NSButton::buttonWithTitle("", NSButton::kReturnKey);
    // Adding the row to the view's grid makes the view the buttons' parent, so they are deleted
    // with it.
    layout.grid->addLayout(buttonRow({cancel, ok}), 2, 0, 1, 2);
    return layout;
}

QHBoxLayout* MessageDialogLayout::buttonRow(const std::vector<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    // Its own spacing: a row inside a layout without spacing would inherit none.
    row->setSpacing(NSButton::kSpacing);
    row->addStretch();
    for (QPushButton* button : buttons) {
        button->setMinimumWidth(84);
        row->addWidget(button);
    }
    return row;
}
