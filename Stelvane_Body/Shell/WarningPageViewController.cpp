/*
 * Builds a page of one bold, centred message, fills it with a localized text once the view is
 * loaded, and reports a screen view when the page is about to appear.
 */
#include "Stelvane_Body/Shell/WarningPageViewController.h"

#include "Platform/AppKit/NSFont.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <QLabel>
#include <QVBoxLayout>

void WarningPageViewController::loadView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(40, 40, 40, 40);
    warningMessage = new QLabel;
    warningMessage->setFont(NSFont::boldSystemFontOfSize(18));
    warningMessage->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long translation break into lines between the margins instead of forcing the
    // page wider.
    warningMessage->setWordWrap(true);
    column->addWidget(warningMessage);
    setView(view);
}

void WarningPageViewController::viewDidLoad() {
    warningMessage->setText(
        QString::fromStdString(LocalizedString::Msg::text("Multiple devices detected! Please use only one device.")));
}

void WarningPageViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("Warning", "WarningPageViewController");
}
