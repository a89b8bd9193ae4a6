/*
 * Lays out one button, copies the cell's fields onto it at every paint and passes clicks to the
 * delegate under btnIdentifier.
 */
#include "Stelvane_Body/Settings/ButtonCell.h"

#include "Platform/AppKit/NSButton.h"
#include "Stelvane_Body/Settings/TableViewButtonDelegate.h"

#include <QHBoxLayout>

ButtonCell::ButtonCell(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    btnSyncTime = new NSButton;
    row->addWidget(btnSyncTime);
    row->addStretch();
    // The lambda may hold `this` because the layout makes the button a child of the cell,
    // destroyed along with it.
    QObject::connect(btnSyncTime, &QPushButton::clicked, [this] { BtnSyncTime_Click(); });
}

void ButtonCell::setButtonWidth(int width) { btnSyncTime->setFixedWidth(width); }

void ButtonCell::display() {
    btnSyncTime->setText(QString::fromStdString(btnTitle));
    btnSyncTime->setEnabled(buttonEnabled);
}

void ButtonCell::BtnSyncTime_Click() {
    if (delegate) delegate->buttonCellDidClick(btnIdentifier);
}

void ButtonCell::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    display();
}
