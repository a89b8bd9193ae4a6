/*
 * Shows one document at a time as read-only text in a single shared window. The panel holds its
 * data source weakly and asks it for the item count and the current item on each reloadData(),
 * which setting an index and bringing the panel forward both go through.
 */
#include "Platform/QuickLook/QLPreviewPanel.h"

#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/FileManager.h"

#include <QApplication>
#include <QPlainTextEdit>

namespace {

std::optional<std::string> contentsOf(const std::filesystem::path& file) {
    try {
        return FileManager::defaultManager().contents(file);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

}  // namespace

QLPreviewPanel* QLPreviewPanel::sharedPreviewPanel() {
    // Qt allows no widget before its QApplication exists, so callers have to expect null.
    if (!QApplication::instance()) return nullptr;
    static QLPreviewPanel* panel = new QLPreviewPanel();  // lives as long as the application
    return panel;
}

QLPreviewPanel::QLPreviewPanel() : window_(std::make_shared<NSWindow>()), text_(new QPlainTextEdit) {
    text_->setReadOnly(true);
    text_->setFont(NSFont::systemFontOfSize(13));
    text_->document()->setDocumentMargin(16);
    window_->setContentView(text_);
    window_->setContentSize(QSize(520, 600));
}

void QLPreviewPanel::setCurrentPreviewItemIndex(long index) {
    currentIndex_ = index;
    reloadData();
}

void QLPreviewPanel::reloadData() {
    auto dataSource = dataSource_.lock();
    itemCount_ = dataSource ? dataSource->numberOfPreviewItemsInPreviewPanel(*this) : 0;
    currentItem_.reset();
    // With the data source gone the count is 0 and no index passes, so the null pointer is not
    // used; with 3 items, 0 to 2 pass.
    if (currentIndex_ >= 0 && currentIndex_ < itemCount_) {
        currentItem_ = dataSource->previewPanelPreviewItemAtIndex(*this, currentIndex_);
    }
    if (!currentItem_) {
        window_->setTitle("");
        text_->clear();
        return;
    }
    window_->setTitle(currentItem_->filename().string());
    // Unlike a missing item, a file that cannot be read keeps its title and shows a message.
    const auto contents = contentsOf(*currentItem_);
    text_->setPlainText(QString::fromStdString(contents.value_or("The document could not be opened.")));
}

void QLPreviewPanel::makeKeyAndOrderFront() {
    reloadData();
    window_->makeKeyAndOrderFront();
}

std::string QLPreviewPanel::shownText() const { return text_->toPlainText().toStdString(); }
