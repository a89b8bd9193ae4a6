#pragma once

class NSTableView;

// Where a table gets its number of rows.
class NSTableViewDataSource {
public:
    virtual ~NSTableViewDataSource() = default;
    virtual long numberOfRowsInTableView(NSTableView& tableView) = 0;
};
