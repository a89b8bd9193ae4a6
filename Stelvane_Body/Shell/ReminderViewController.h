#pragma once

#include "Platform/AppKit/NSViewController.h"

#include <functional>
#include <string>

class QLabel;
class QPushButton;

// A small window of one text and one button, presented as a modal window. A
// button titled "Open Security Preferences" opens them before the reminder
// goes; when they cannot be opened an alert says so and the reminder stays.
class ReminderViewController : public NSViewController {
public:
    ReminderViewController(const std::string& text, const std::string& buttonTitle);
    ~ReminderViewController() override;

    // Called when the reminder is done with, before it goes.
    std::function<void()> didTapBtnClosure;

    QLabel* reminderLabel();
    QPushButton* confirmButton();
    void didTapOpenSecurityPreferenceBtn();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayout() override { layOutSubviews(); }

private:
    void layOutSubviews();

    QLabel* reminderLabel_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};
