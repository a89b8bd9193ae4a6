/*
 * Builds an empty cell in its constructor: the labels are created and placed once, and whoever
 * owns the cell fills in their texts through the public pointers.
 */
#include "Stelvane_Body/Update/ReleaseNotesTableViewCell.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSFont.h"
#include "Stelvane_Body/Update/DynamicTextField.h"

#include <QGridLayout>

namespace {

constexpr int kInset = 12;
constexpr int kNotesGap = 10;  // below the version
constexpr double kVersionFontSize = 16;
constexpr double kTextFontSize = 14;

// The cloud's texts are shown as written, never as markup.
QLabel* plainLabel(const QFont& font) {
    // The label starts without a parent; adding it to the cell's grid hands it to the cell, which
    // then deletes it.
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

}  // namespace

ReleaseNotesTableViewCell::ReleaseNotesTableViewCell(QWidget* parent) : QWidget(parent) {
    CALayer::layerFor(*this).setBackgroundColor(NSColor::whiteColor());
    setupViews();
}

void ReleaseNotesTableViewCell::setupViews() {
    versionLabel = plainLabel(NSFont::boldSystemFontOfSize(kVersionFontSize));
    dateLabel = plainLabel(NSFont::systemFontOfSize(kTextFontSize));
    notesLabel = new DynamicTextField;
    notesLabel->setFont(NSFont::systemFontOfSize(kTextFontSize));
    notesLabel->setWordWrap(true);

    // Constructed with the cell as parent, the grid becomes its layout. Both upper labels align to
    // the bottom, so texts of different font sizes end at the same edge.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kInset, kInset, kInset, kInset);
    grid->setHorizontalSpacing(kInset);
    grid->setVerticalSpacing(kNotesGap);
    grid->addWidget(versionLabel, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(dateLabel, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    // The notes span both columns, and the stretch on column 0 gives spare width to the version,
    // which keeps the date at the right edge.
    grid->addWidget(notesLabel, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
}
