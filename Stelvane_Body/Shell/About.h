#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Platform/QuickLook/QLPreviewPanelDataSource.h"

class NSStoryboard;
class QLabel;
class QPushButton;

// The About window: the version, the maker's notice, the statement document
// in the preview panel, and an OK button that lights up under the pointer.
class About : public NSViewController, public QLPreviewPanelDataSource {
public:
    static constexpr const char* kIdentifier = "About";

    QLabel* Copyright = nullptr;
    QLabel* CurrentVersionField = nullptr;
    QLabel* versionInfo = nullptr;
    QPushButton* okBtn = nullptr;

    // A window scene of its own.
    static void registerScene(NSStoryboard& storyboard);

    void closeAbout();
    void openFileWithSender();

    void mouseEntered(const NSEvent& event) override;
    void mouseExited(const NSEvent& event) override;

    long numberOfPreviewItemsInPreviewPanel(QLPreviewPanel& panel) override { return 1; }
    std::filesystem::path previewPanelPreviewItemAtIndex(QLPreviewPanel& panel, long index) override;

protected:
    void loadView() override;
    void viewWillAppear() override;
    void viewWillLayout() override;
};
