/*
 * Builds a page with a title at its top and keeps it current while it is shown. Appearing sends
 * the screen view, fills the page and starts listening for statusDidGet; disappearing stops the
 * listening.
 */
#include "Stelvane_Body/Shell/DevicePageViewController.h"

#include "Platform/AppKit/NSFont.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"

#include <QLabel>
#include <QVBoxLayout>

DevicePageViewController::DevicePageViewController(std::string title, std::string screenName, std::string className)
    : title_(std::move(title)), screenName_(std::move(screenName)), className_(std::move(className)) {}

// The observer's function holds this pointer, so it must not outlive the page.
DevicePageViewController::~DevicePageViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

void DevicePageViewController::loadView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(30, 24, 30, 24);
    titleLabel = new QLabel(QString::fromStdString(title_));
    titleLabel->setFont(NSFont::boldSystemFontOfSize(18));
    column->addWidget(titleLabel);
    // The stretch takes the spare height, which keeps the title at the top.
    column->addStretch();
    setView(view);
}

void DevicePageViewController::viewWillAppear() {
    Google4Analytics::sendScreenView(screenName_, className_);
    // Fills the page at once, without waiting for the next status.
    fillOutDataSource();
    NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                    [this](const Notification&) { fillOutDataSource(); });
}

void DevicePageViewController::viewWillDisappear() {
    NotificationCenter::defaultCenter().removeObserver(this, notification::statusDidGet);
}
