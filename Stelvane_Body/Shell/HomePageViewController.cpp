/*
 * Tiles a picture over the page's background through the widget's palette and reports a screen
 * view on appearing, whether or not the picture was found.
 */
#include "Stelvane_Body/Shell/HomePageViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSImage.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"

#include <QPainter>
#include <QPalette>

void HomePageViewController::viewDidLoad() { CALayer::layerFor(*view()); }

// The background is the named picture repeated (a pattern colour); the name ends in a blank.
void HomePageViewController::viewWillAppear() {
    if (auto pattern = NSImage::imageNamed("bg_macqxr_proposal2 ")) {
        // A picture smaller than a pixel still yields a 1 by 1 tile, because Qt cannot paint on an
        // empty pixmap.
        QPixmap tile(pattern->size().toSize().expandedTo(QSize(1, 1)));
        // A new pixmap's contents are undefined, so it is cleared before a picture with
        // transparent parts is drawn.
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        pattern->draw(painter, QRectF(QPointF(0, 0), pattern->size()));
        painter.end();
        QPalette palette = view()->palette();
        palette.setBrush(QPalette::Window, QBrush(tile));
        view()->setAutoFillBackground(true);
        view()->setPalette(palette);
    }
    Google4Analytics::sendScreenView("Home Page", "HomePageViewController");
}
