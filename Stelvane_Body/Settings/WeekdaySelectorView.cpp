/*
 * Builds the row of day buttons and reports clicks on them. Each button carries its day index as a
 * property, so one handler serves the whole row.
 */
#include "Stelvane_Body/Settings/WeekdaySelectorView.h"

#include "Stelvane_Body/Shell/CapsuleButton.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <QHBoxLayout>

namespace {

constexpr int kDayButtonWidth = 60;
constexpr int kDayButtonHeight = 30;
constexpr int kDaySpacing = 10;
constexpr const char* kTag = "tag";

}  // namespace

WeekdaySelectorView::WeekdaySelectorView(QWidget* parent) : QWidget(parent) {
    using LocalizedString::Str::text;
    // The order fixes the day numbers: Sun is 0, Wed is 3. The schedule dialog uses the same
    // numbers as indexes into its model's days.
    weekdays = {text("Sun"), text("Mon"), text("Tue"), text("Wed"), text("Thu"), text("Fri"), text("Sat")};
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kDaySpacing);
    for (std::size_t day = 0; day < weekdays.size(); ++day) {
        auto* button = new CapsuleButton(QString::fromStdString(weekdays[day]), this);
        button->setFixedSize(kDayButtonWidth, kDayButtonHeight);
        button->setProperty(kTag, static_cast<int>(day));
        button->setChecked(true);
        connect(button, &QPushButton::clicked, this, [this, button] { toggleDay(*button); });
        buttons.push_back(button);
        stack->addWidget(button, 0, Qt::AlignVCenter);
    }
}

// clicked is emitted after the button has toggled, so isChecked already gives the new state.
void WeekdaySelectorView::toggleDay(CapsuleButton& sender) {
    if (onSelectionChanged) onSelectionChanged(sender.property(kTag).toInt(), sender.isChecked());
}
