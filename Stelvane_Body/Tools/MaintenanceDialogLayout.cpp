#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QWidget* MaintenanceDialogLayout::iconColumn(NSImageView*& image, NSProgressIndicator*& progress) {
    auto* holder = new QWidget;
    holder->setFixedWidth(56);
    image = new NSImageView;
    image->setFixedSize(56, 56);
    progress = new NSProgressIndicator;
    progress->setFixedSize(32, 32);
    progress->hide();
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(image, 0, Qt::AlignHCenter);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addStretch();
    return holder;
}

QBoxLayout* MaintenanceDialogLayout::buttonRow(NSButton*& cancel, NSButton*& ok) {
    cancel = NSButton::buttonWithTitle("");
    ok = NSButton::buttonWithTitle("");
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (NSButton* button : {cancel, ok}) {
        button->setMinimumWidth(96);
        row->addWidget(button);
    }
    return row;
}
