#pragma once

#include <QWidget>

// A level bar: a grey, black-edged track with a blue bar from the left as wide
// as `progress` of the track. The width follows on the main queue.
class VolumeProgressView : public QWidget {
public:
    explicit VolumeProgressView(QWidget* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);
    QWidget* progressView() { return progressView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupView();
    void updateWidth();

    double progress_ = 0;
    QWidget* progressView_ = nullptr;
};
