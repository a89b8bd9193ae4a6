#pragma once

#include "Platform/AppKit/NSTableViewDataSource.h"
#include "Platform/AppKit/NSTableViewDelegate.h"
#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Update/ReleaseNote.h"

#include <string>
#include <vector>

class NSScrollView;
class NSTableView;

// The firmware releases of one camera model in the document's order, each
// with its notes in the user's language (else American English), read once
// from the release-notes copy when the view loads. Made
// only with the model; the status row's button presents it as a modal window:
//
//     page.presentViewControllerAsModalWindow(std::make_shared<ReleaseNotesViewController>(model));
//
// A model without notes, or a copy that is missing or unreadable, gives an
// empty list.
class ReleaseNotesViewController : public NSViewController, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    explicit ReleaseNotesViewController(std::string model) : model_(std::move(model)) {}
    ~ReleaseNotesViewController() override;

    const std::string& model() const { return model_; }
    // Empty until the view has loaded.
    const std::vector<ReleaseNote>& versionInfo() const { return versionInfo_; }
    // Null until the view has loaded.
    NSScrollView* scrollView() const { return scrollView_; }
    NSTableView* tableView() const { return tableView_; }

    long numberOfRowsInTableView(NSTableView& tableView) override;
    // A new cell for each row, never reused.
    QWidget* tableViewViewForTableColumn(NSTableView& tableView, NSTableColumn& column, long row) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void setupViews();
    NSTableView* makeTableView();
    std::vector<ReleaseNote> readVersionInfo() const;

    const std::string model_;
    std::vector<ReleaseNote> versionInfo_;
    NSScrollView* scrollView_ = nullptr;
    NSTableView* tableView_ = nullptr;
};
