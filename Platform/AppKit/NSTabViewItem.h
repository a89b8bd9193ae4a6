#pragma once

#include <QWidget>

#include <string>

// One tab: its label and the view it shows.
class NSTabViewItem {
public:
    NSTabViewItem(std::string label, QWidget* view) : label_(std::move(label)), view_(view) {}

    const std::string& label() const { return label_; }
    QWidget* view() const { return view_; }

private:
    friend class NSTabView;
    std::string label_;
    QWidget* view_;
};
