#include "Stelvane_Body/Update/ReleaseNotesViewController.h"

#include "Platform/AppKit/NSFont.h"
#include "Stelvane_Body/Shell/LocalizedString.h"

#include <QLabel>
#include <QVBoxLayout>

void ReleaseNotesViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(480, 360);
    auto* column = new QVBoxLayout(view);
    auto* title = new QLabel(QString::fromStdString(LocalizedString::Str::text("Version History") + " " + model_));
    title->setFont(NSFont::boldSystemFontOfSize(16));
    column->addWidget(title);
    column->addStretch();
    setView(view);
}
