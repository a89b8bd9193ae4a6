/*
 * Builds a page with one fixed 160 by 160 square centred in a column, colours that square grey
 * through its layer once the view is loaded, and reports a screen view when the page is about to
 * appear.
 */
#include "Stelvane_Body/Shell/StartupViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"

#include <QVBoxLayout>

void StartupViewController::loadView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    logoView = new QWidget;
    logoView->setFixedSize(160, 160);
    column->addWidget(logoView, 0, Qt::AlignCenter);
    setView(view);
}

void StartupViewController::viewDidLoad() {
    CALayer::layerFor(*logoView).setBackgroundColor(NSColor::colorWithRed(142 / 255.0, 142 / 255.0, 147 / 255.0, 1));
}

void StartupViewController::viewWillAppear() { Google4Analytics::sendScreenView("Startup", "StartupViewController"); }
