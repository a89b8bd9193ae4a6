/*
 * Shows a row's options and reports a choice or a tap on the small button to the delegate, under
 * the pop-up's identifier. The owner sets the fields and calls updatePopUpButton for the items,
 * selection and identifier; the enabled state is taken over at each paint.
 */
#include "Stelvane_Body/Settings/PopUpButtonCell.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSPopUpButton.h"
#include "Stelvane_Body/Settings/TableViewComboBoxDelegate.h"

#include <QHBoxLayout>

namespace {

constexpr int kImageButtonSize = 20;

}  // namespace

PopUpButtonCell::PopUpButtonCell(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    popUpButton = new NSPopUpButton;
    popUpButton->setFont(NSFont::systemFontOfSize(13));
    // Both callbacks capture `this`; the layout makes the two controls children of the cell, so
    // they do not outlive it.
    popUpButton->setAction([this](NSPopUpButton& sender) { didChange(sender); });
    imageButton = new NSButton;
    imageButton->setText("?");
    imageButton->setFixedSize(kImageButtonSize, kImageButtonSize);
    QObject::connect(imageButton, &QPushButton::clicked, [this] { didTapImageButton(); });
    row->addWidget(popUpButton);
    row->addWidget(imageButton);
    row->addStretch();
}

void PopUpButtonCell::setPopUpButtonWidth(int width) { popUpButton->setFixedWidth(width); }

void PopUpButtonCell::updatePopUpButton() {
    popUpButton->removeAllItems();
    if (!items) return;
    for (const std::string& item : *items) popUpButton->addItemWithTitle(item);
    popUpButton->selectItemAtIndex(selectedIndex);
    // An unset identifier becomes an empty name, which silences didChange and didTapImageButton.
    popUpButton->setIdentifier(popUpButtonIdentifier.value_or(""));
}

void PopUpButtonCell::display() {
    if (popUpButtonEnable) popUpButton->setEnabled(*popUpButtonEnable);
}

void PopUpButtonCell::didChange(NSPopUpButton& sender) {
    // Reads the name from the pop-up, not from the field, so a new popUpButtonIdentifier counts
    // only after updatePopUpButton.
    if (!delegate || sender.identifier().empty()) return;
    delegate->popUpButtonDidChange(static_cast<int>(sender.indexOfSelectedItem()), sender.identifier(),
                                   sender.titleOfSelectedItem());
}

void PopUpButtonCell::didTapImageButton() {
    if (delegate && !popUpButton->identifier().empty()) delegate->popUpButtonImageTapped(popUpButton->identifier());
}

void PopUpButtonCell::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    display();
}
