/*
 * Builds the view the maintenance dialogs share and switches it between question, busy wait and
 * outcome. questionView creates the widgets and returns their pointers in a Question, which the
 * show methods take; the class keeps no state itself. showState belongs at loading time, since it
 * also names the buttons, and showBusy and showOutcome follow as the work starts and ends.
 */
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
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
    // Takes the remaining height, so whichever of the two is visible sits at the top.
    column->addStretch();
    return holder;
}

QBoxLayout* MaintenanceDialogLayout::buttonRow(NSButton*& cancel, NSButton*& ok) {
    // Made without titles because these differ: showState writes OK and Cancel, the password
    // dialog sets its own.
    cancel = NSButton::buttonWithTitle("", NSButton::kEscapeKey);
    ok = NSButton::buttonWithTitle("", NSButton::kReturnKey);
    auto* row = new QHBoxLayout;
    row->setSpacing(NSButton::kSpacing);
    row->addStretch();
    for (NSButton* button : {cancel, ok}) {
        button->setMinimumWidth(96);
        row->addWidget(button);
    }
    return row;
}

QWidget* MaintenanceDialogLayout::questionView(Question& parts, bool withCheckbox) {
    auto* view = new QWidget;
    view->setFixedSize(460, 190);
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(16);

    // Spans rows 0 to 2, beside the title, the question and the check box; the buttons fill row 3
    // across both columns.
    grid->addWidget(iconColumn(parts.image, parts.progress), 0, 0, 3, 1);

    parts.title = new QLabel;
    parts.title->setFont(NSFont::boldSystemFontOfSize(15));
    parts.title->setWordWrap(true);
    parts.question = new QLabel;
    parts.question->setWordWrap(true);
    grid->addWidget(parts.title, 0, 1);
    grid->addWidget(parts.question, 1, 1);
    // Without a box the pointer keeps its null from a fresh Question, which showOutcome tests for,
    // and row 2 stays empty.
    if (withCheckbox) {
        parts.checkbox = new QCheckBox;
        grid->addWidget(parts.checkbox, 2, 1);
    }
    // The question takes the spare height, which holds the title at the top and the box and
    // buttons at the bottom.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    grid->addLayout(buttonRow(parts.cancel, parts.ok), 3, 0, 1, 2);
    return view;
}

void MaintenanceDialogLayout::showState(const Question& parts, std::uint8_t state, const std::string& title,
                                        const std::string& question) {
    namespace Str = LocalizedString::Str;
    parts.title->setText(QString::fromStdString(title));
    parts.ok->setText(QString::fromStdString(Str::text("OK")));
    parts.cancel->setText(QString::fromStdString(Str::text("Cancel")));
    if (state == kDialogReady) {
        parts.image->setImage(NSImage::imageNamed("lockIconPasswordEnter"));
        parts.question->setText(QString::fromStdString(question));
    } else if (state == kDialogDone || state == kDialogFailed) {
        // The question argument is not used for a finished dialog.
        showOutcome(parts, state == kDialogDone);
    }
}

void MaintenanceDialogLayout::setUpFastFormatCheckbox(QCheckBox& box, bool isKV7429) {
    box.setText(QString::fromStdString(LocalizedString::Str::text("Quick Formatting")));
    // Unchecked for each model, since selectedFormatMode reads the box even while it is hidden,
    // and a check mark there would choose the fast format.
    box.setChecked(false);
    box.setVisible(isKV7429);
}

void MaintenanceDialogLayout::showBusy(const Question& parts) {
    parts.question->setText(QString::fromStdString(LocalizedString::Msg::text("Please wait...")));
    parts.image->hide();
    parts.progress->show();
    parts.progress->startAnimation();
    // Both stay disabled until showOutcome, which enables OK again and hides Cancel.
    parts.ok->setEnabled(false);
    parts.cancel->setEnabled(false);
}

void MaintenanceDialogLayout::showOutcome(const Question& parts, bool done) {
    namespace Str = LocalizedString::Str;
    // showState also comes here for a view that was never busy, so these steps have to suit an
    // idle indicator as well.
    parts.progress->stopAnimation();
    parts.progress->hide();
    parts.question->setText(QString::fromStdString(done ? Str::text("Success") : Str::text("Fail")));
    parts.ok->setEnabled(true);
    parts.cancel->hide();
    parts.image->setImage(NSImage::imageNamed(done ? "successIcon" : "failIcon"));
    // showBusy hid the icon, and a new image alone would not bring it back.
    parts.image->show();
    if (parts.checkbox) parts.checkbox->hide();
}
