#pragma once

#include "Platform/QuickLook/QLPreviewPanelDataSource.h"

#include <memory>
#include <optional>
#include <string>

class NSWindow;
class QPlainTextEdit;

// The one preview window of the application: it shows the current item of its
// data source as text.
class QLPreviewPanel {
public:
    // nullptr when there is no panel to be had (no Qt application).
    static QLPreviewPanel* sharedPreviewPanel();

    void setDataSource(std::weak_ptr<QLPreviewPanelDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    // Asks the data source again and shows the current item.
    void reloadData();
    void makeKeyAndOrderFront();

    long currentPreviewItemIndex() const { return currentIndex_; }
    void setCurrentPreviewItemIndex(long index);
    const std::optional<std::filesystem::path>& currentPreviewItem() const { return currentItem_; }
    long numberOfPreviewItems() const { return itemCount_; }
    std::string shownText() const;
    const std::shared_ptr<NSWindow>& window() const { return window_; }

private:
    QLPreviewPanel();

    std::shared_ptr<NSWindow> window_;
    QPlainTextEdit* text_;
    std::weak_ptr<QLPreviewPanelDataSource> dataSource_;
    long currentIndex_ = 0;
    long itemCount_ = 0;
    std::optional<std::filesystem::path> currentItem_;
};
