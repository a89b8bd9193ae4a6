#pragma once

#include "Platform/AppKit/NSImage.h"

#include <QWidget>

// Shows an NSImage scaled to fit its bounds, keeping its proportions.
class NSImageView : public QWidget {
public:
    explicit NSImageView(QWidget* parent = nullptr) : QWidget(parent) {}

    const std::shared_ptr<const NSImage>& image() const { return image_; }
    void setImage(std::shared_ptr<const NSImage> image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const NSImage> image_;
};
