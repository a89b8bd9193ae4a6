#pragma once

#include <QComboBox>

#include <string>
#include <vector>

class NSComboBoxDelegate;

// A combo box the user cannot type into: the user picks one of its items.
class NSComboBox : public QComboBox {
public:
    explicit NSComboBox(QWidget* parent = nullptr);

    // Not owned: it must outlive the combo box or be reset.
    NSComboBoxDelegate* delegate() const { return delegate_; }
    void setDelegate(NSComboBoxDelegate* delegate) { delegate_ = delegate; }

    void addItemWithObjectValue(const std::string& value);
    void addItemsWithObjectValues(const std::vector<std::string>& values);
    void removeAllItems() { clear(); }
    // -1 selects nothing. Tells the delegate nothing.
    void selectItemAtIndex(long index) { setCurrentIndex(static_cast<int>(index)); }
    // -1 while nothing is selected.
    long indexOfSelectedItem() const { return currentIndex(); }
    long numberOfItems() const { return count(); }
    void setNumberOfVisibleItems(long count) { setMaxVisibleItems(static_cast<int>(count)); }

    // The text shown: the selected item's, else the one set.
    std::string stringValue() const;
    // Shows the text with no item selected ("" shows nothing).
    void setStringValue(const std::string& value);

private:
    NSComboBoxDelegate* delegate_ = nullptr;
};
