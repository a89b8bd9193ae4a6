#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CapsuleButton;

// A row of seven day buttons, Sunday first, each a toggle that starts on.
class WeekdaySelectorView : public QWidget {
public:
    explicit WeekdaySelectorView(QWidget* parent = nullptr);

    std::vector<std::string> weekdays;
    std::vector<CapsuleButton*> buttons;
    // The day's index (0 Sunday ... 6 Saturday) and whether it is now on.
    std::function<void(int day, bool on)> onSelectionChanged;

    void toggleDay(CapsuleButton& sender);
};
