#include "Platform/AppKit/NSImageView.h"

#include <QPainter>

void NSImageView::setImage(std::shared_ptr<const NSImage> image) {
    image_ = std::move(image);
    updateGeometry();
    update();
}

QSize NSImageView::sizeHint() const { return image_ ? image_->size().toSize() : QSize(); }

void NSImageView::paintEvent(QPaintEvent*) {
    if (!image_ || image_->size().isEmpty()) return;
    QSizeF fitted = image_->size().scaled(size(), Qt::KeepAspectRatio);
    QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    image_->draw(painter, target);
}
