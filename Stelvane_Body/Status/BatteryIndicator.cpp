/*
 * Draws a battery gauge in layers: the view's own picture, a white mask over part of it, and an
 * outline above both. setCapacity stores a reading and passes the previous one to
 * capacityDidChange, which either sizes the mask for a percentage or collapses it and shows a
 * level's picture, with a fade where the level has one. updateConstraints turns the stored mask
 * values into widget geometry, and resizeEvent repeats that for a new width.
 */
#include "Stelvane_Body/Status/BatteryIndicator.h"

#include "Platform/AppKit/CABasicAnimation.h"
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSImage.h"
#include "Stelvane_Body/Status/BatteryMask.h"

#include <cmath>

namespace {

constexpr const char* kChargingKey = "Battery_Charging";

CGImageRef bitmapOf(const std::string& name) {
    const auto image = NSImage::imageNamed(name);
    return image ? image->CGImageForProposedRect(nullptr, nullptr, nullptr) : nullptr;
}

}  // namespace

BatteryIndicator::BatteryIndicator(QWidget* parent) : NSImageView(parent) { setupViews(); }

void BatteryIndicator::setupViews() {
    CALayer::layerFor(*this);
    // Sibling widgets stack in the order they are made: the outline, made after the mask, stays
    // visible above the white.
    progressMaskView = new QWidget(this);
    CALayer::layerFor(*progressMaskView).setBackgroundColor(NSColor::whiteColor());
    progressMaskTrailingConstraints = 0;
    progressMaskWidthConstraints = 0;
    borderImageView = new NSImageView(this);
    borderImageView->setImage(NSImage::imageNamed("img_battery_outline"));
    chargingImageView = new NSImageView(this);
    CALayer::layerFor(*chargingImageView);
    chargingImageView->setImage(NSImage::imageNamed("img_battery_charging"));
    chargingImageView->hide();
}

void BatteryIndicator::setCapacity(const BatteryCapacity& capacity) {
    // Copied before the overwrite, because capacityDidChange compares the old reading with the
    // new.
    const BatteryCapacity previous = capacity_;
    capacity_ = capacity;
    capacityDidChange(previous);
}

void BatteryIndicator::capacityDidChange(const BatteryCapacity& previous) {
    if (const BatteryLevel* level = capacity_.batteryLevel()) {
        progressMaskWidthConstraints = 0;
        updateConstraints();
        const CALayer* layer = CALayer::layerOf(*this);
        // The same level again leaves a running fade alone, as a restart would make it jump. HIGH
        // after HIGH returns here; FULL after FULL has no animation and is drawn again.
        if (previous.stateText() == capacity_.stateText() && layer && !layer->animations().empty()) return;
        showLevel(*level);
        return;
    }
    // A camera that turns from levels to a percentage: the fade would hide the body and its mask.
    if (CALayer* layer = CALayer::layerOf(*this)) layer->removeAnimationForKey(kChargingKey);
    setGaugeImage("img_battery_body");
    progressMaskWidthConstraints = BatteryMask::width(width(), *capacity_.percentage());
    updateConstraints();
}

void BatteryIndicator::showLevel(BatteryLevel level) {
    CALayer* layer = CALayer::layerOf(*this);
    // Without this a level that has no fade, such as full, would keep the fade of the level before
    // it.
    if (layer) layer->removeAllAnimations();
    CABasicAnimation animation = CABasicAnimation::animationWithKeyPath("contents");
    // One second towards the next picture and one second back, without end.
    animation.autoreverses = true;
    animation.duration = 1.0;
    animation.repeatCount = HUGE_VALF;
    animation.timingFunction = CAMediaTimingFunctionName::EaseIn;
    const BatteryLevelPicture picture = levelPicture(level);
    if (picture.clearsContents) {
        if (layer) layer->setContents(nullptr);
        return;
    }
    // Relies on levelPicture giving an image to each level that does not clear the contents.
    setGaugeImage(picture.image->c_str());
    if (!picture.fadesTo || !layer) return;
    animation.fromValue = bitmapOf(*picture.image);
    animation.toValue = bitmapOf(*picture.fadesTo);
    layer->addAnimation(animation, kChargingKey);
}

// A new picture shows again what a cleared layer hid.
void BatteryIndicator::setGaugeImage(const char* name) {
    if (auto named = NSImage::imageNamed(name); named != image()) setImage(std::move(named));
    // Needed even when the image is unchanged: going from 50% to exhausted and back to 50%, the
    // view still holds the body picture while its layer was emptied.
    if (CALayer* layer = CALayer::layerOf(*this)) layer->contentsFromView();
}

// Drawing the whole gauge puts the mask's end where the tip begins.
void BatteryIndicator::updateConstraints() {
    const int w = width();
    const int h = height();
    progressMaskTrailingConstraints = BatteryMask::trailing(w);
    for (QWidget* part : {static_cast<QWidget*>(borderImageView), static_cast<QWidget*>(chargingImageView)})
        part->setGeometry(0, 0, w, h);
    // With a gauge 100 wide, a trailing value of -10 and a mask width of 40, the right edge falls
    // at 90 and the mask covers 50 to 90.
    const double maskWidth = progressMaskWidthConstraints.value_or(0);
    const double trailing = w + progressMaskTrailingConstraints.value_or(0);
    progressMaskView->setGeometry(static_cast<int>(std::lround(trailing - maskWidth)), 0,
                                  static_cast<int>(std::lround(maskWidth)), h);
    update();
}

void BatteryIndicator::resizeEvent(QResizeEvent* event) {
    NSImageView::resizeEvent(event);
    // The mask width depends on the gauge's width, so it is worked out again before the layout; a
    // level keeps its width of 0.
    if (const int* percentage = capacity_.percentage())
        progressMaskWidthConstraints = BatteryMask::width(width(), *percentage);
    updateConstraints();
}
