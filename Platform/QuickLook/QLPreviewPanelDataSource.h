#pragma once

#include <filesystem>

class QLPreviewPanel;

// What a preview panel shows: its items are files.
class QLPreviewPanelDataSource {
public:
    virtual ~QLPreviewPanelDataSource() = default;
    virtual long numberOfPreviewItemsInPreviewPanel(QLPreviewPanel& panel) = 0;
    virtual std::filesystem::path previewPanelPreviewItemAtIndex(QLPreviewPanel& panel, long index) = 0;
};
