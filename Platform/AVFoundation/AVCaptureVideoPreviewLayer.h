#pragma once

#include "Platform/AVFoundation/AVCaptureSession.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

class QWidget;

// Shows the pictures of a session's video input. Once it is the layer of a
// view, it paints the latest picture over that view, scaled by its gravity and
// clipped to its corner radius.
class AVCaptureVideoPreviewLayer : public QObject {
public:
    explicit AVCaptureVideoPreviewLayer(std::shared_ptr<AVCaptureSession> session);
    ~AVCaptureVideoPreviewLayer() override;

    const AVLayerVideoGravity& videoGravity() const { return gravity_; }
    void setVideoGravity(AVLayerVideoGravity gravity);
    QRect frame() const { return frame_; }
    void setFrame(QRect frame) { frame_ = frame; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    // view.layer = self.
    void becomeLayerOf(QWidget& view);
    QWidget* view() const { return view_; }
    // The latest picture; null before the first.
    const QImage& currentFrame() const { return picture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const QImage& frame);
    void paint();
    QRect pictureRect() const;

    std::shared_ptr<AVCaptureSession> session_;
    int sink_ = 0;
    AVLayerVideoGravity gravity_ = AVLayerVideoGravityResizeAspect;
    QRect frame_;
    double cornerRadius_ = 0;
    QPointer<QWidget> view_;
    QImage picture_;
};
