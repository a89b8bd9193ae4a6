/*
 * Builds a cell whose plain-text label fills it except for a margin of 2 at the left and right.
 */
#include "Platform/AppKit/NSTableCellView.h"

#include "Platform/AppKit/NSFont.h"

#include <QHBoxLayout>

NSTableCellView::NSTableCellView(QWidget* parent) : QWidget(parent), textField_(new QLabel) {
    textField_->setTextFormat(Qt::PlainText);
    textField_->setFont(NSFont::systemFontOfSize(13));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(textField_);
}
