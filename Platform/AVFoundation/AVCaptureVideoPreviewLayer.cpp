/*
 * Takes pictures from the session as a frame sink and paints them through an event filter on the
 * view, so the view needs no subclass of its own. A new picture, gravity or radius only asks for a
 * repaint; the drawing happens when the paint event reaches the filter.
 */
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

AVCaptureVideoPreviewLayer::AVCaptureVideoPreviewLayer(std::shared_ptr<AVCaptureSession> session)
    : session_(std::move(session)) {
    sink_ = session_->addFrameSink([this](const QImage& frame) { show(frame); });
}

AVCaptureVideoPreviewLayer::~AVCaptureVideoPreviewLayer() {
    // The sink and the filter both point at this layer, so both are withdrawn here; view_ is null
    // if the view has already gone.
    session_->removeFrameSink(sink_);
    if (view_) view_->removeEventFilter(this);
}

void AVCaptureVideoPreviewLayer::setVideoGravity(AVLayerVideoGravity gravity) {
    gravity_ = std::move(gravity);
    if (view_) view_->update();
}

void AVCaptureVideoPreviewLayer::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    if (view_) view_->update();
}

void AVCaptureVideoPreviewLayer::becomeLayerOf(QWidget& view) {
    if (view_) view_->removeEventFilter(this);
    view_ = &view;
    view.installEventFilter(this);
    view.update();
}

void AVCaptureVideoPreviewLayer::show(const QImage& frame) {
    picture_ = frame;
    if (view_) view_->update();
}

bool AVCaptureVideoPreviewLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Paint) {
        paint();
        // Stops the event here, so the view's own paint handler does not run.
        return true;
    }
    return false;
}

void AVCaptureVideoPreviewLayer::paint() {
    QPainter painter(view_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(view_->rect()), cornerRadius_, cornerRadius_);
    painter.setClipPath(clip);
    painter.fillRect(view_->rect(), Qt::black);
    if (!picture_.isNull()) painter.drawImage(pictureRect(), picture_);
}

// Fill covers the view and crops; aspect fits inside it.
QRect AVCaptureVideoPreviewLayer::pictureRect() const {
    const QSize area = view_->size();
    const Qt::AspectRatioMode mode =
        gravity_ == AVLayerVideoGravityResizeAspectFill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    // A 1920x1080 picture in a 400x400 view becomes 400x225 at y 87 when fitted, or 711x400 at x
    // -155 when filling, where the overhang is cut off.
    const QSize size = picture_.size().scaled(area, mode);
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}
