/*
 * Draws a level as a bar inside a bordered track. A new level is stored at once, but the bar is
 * resized later on the main queue; a resize of the widget recomputes it from the stored level.
 */
#include "Stelvane_Body/Status/VolumeProgressView.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Stelvane_Body/Shell/NSColorExtension.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

VolumeProgressView::VolumeProgressView(QWidget* parent) : QWidget(parent) {
    progressView_ = new QWidget(this);
    CALayer::layerFor(*progressView_).setBackgroundColor(NSColorWithHex("#007aff", 1));
    setupView();
}

void VolumeProgressView::setupView() {
    auto& layer = CALayer::layerFor(*this);
    layer.setBackgroundColor(NSColor::lightGrayColor());
    layer.setBorderColor(NSColor::blackColor());
    layer.setBorderWidth(1.0);
    progressView_->setGeometry(0, 0, 0, height());
}

void VolumeProgressView::setProgress(double progress) {
    progress_ = progress;
    // The weak pointer matters because the view may be deleted before the queued block runs.
    DispatchQueue::main().async([view = QPointer<VolumeProgressView>(this)] {
        if (view) view->updateWidth();
    });
}

void VolumeProgressView::resizeEvent(QResizeEvent*) { updateWidth(); }

// Levels outside 0...1 are kept as they come; the bar shows them clipped to the track.
void VolumeProgressView::updateWidth() {
    const double track = width();
    // On a 325-pixel track 0.5 gives 162.5, rounded to 163; -0.2 gives 0 and 1.4 gives 325.
    const double bar = std::clamp(track * progress_, 0.0, track);
    progressView_->setGeometry(0, 0, static_cast<int>(std::lround(bar)), height());
}
