#pragma once

#include "Platform/AppKit/NSImageView.h"
#include "Stelvane_Body/Status/BatteryCapacity.h"

#include <optional>

// The battery gauge of a status row: a percentage as a body filled to it (a
// white mask over the empty part), a level as its picture, and the charging
// levels fading towards the next level up.
class BatteryIndicator : public NSImageView {
public:
    explicit BatteryIndicator(QWidget* parent = nullptr);

    bool isCharging = false;
    const BatteryCapacity& capacity() const { return capacity_; }
    void setCapacity(const BatteryCapacity& capacity);

    QWidget* progressMaskView = nullptr;
    NSImageView* borderImageView = nullptr;
    NSImageView* chargingImageView = nullptr;
    // The mask's place: its trailing edge from the gauge's, and its width.
    std::optional<double> progressMaskTrailingConstraints;
    std::optional<double> progressMaskWidthConstraints;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupViews();
    void capacityDidChange(const BatteryCapacity& previous);
    void showLevel(BatteryLevel level);
    void setGaugeImage(const char* name);
    void updateConstraints();

    BatteryCapacity capacity_ = BatteryCapacity::capacity(100);
};
