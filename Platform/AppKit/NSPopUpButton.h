#pragma once

#include <QComboBox>

#include <functional>
#include <string>

// A pop-up menu of titles (never pulling down). Its action runs when the user
// picks an item; a selection made by code runs nothing.
class NSPopUpButton : public QComboBox {
public:
    using Action = std::function<void(NSPopUpButton& sender)>;

    explicit NSPopUpButton(QWidget* parent = nullptr);

    void setAction(Action action) { action_ = std::move(action); }

    void addItemWithTitle(const std::string& title) { addItem(QString::fromStdString(title)); }
    void removeAllItems() { clear(); }
    // -1 selects nothing.
    void selectItemAtIndex(long index) { setCurrentIndex(static_cast<int>(index)); }
    // -1 while nothing is selected.
    long indexOfSelectedItem() const { return currentIndex(); }
    long numberOfItems() const { return count(); }
    // "" while nothing is selected.
    std::string titleOfSelectedItem() const { return currentIndex() >= 0 ? currentText().toStdString() : ""; }

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

private:
    Action action_;
    std::string identifier_;
};
