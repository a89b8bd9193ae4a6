#pragma once

#include <QLabel>
#include <QWidget>

class DynamicTextField;

// One release in the release-notes table, on white: its version in bold with
// its date on the right, and its numbered notes below, wrapped to the width.
class ReleaseNotesTableViewCell : public QWidget {
public:
    explicit ReleaseNotesTableViewCell(QWidget* parent = nullptr);

    QLabel* versionLabel = nullptr;
    QLabel* dateLabel = nullptr;
    DynamicTextField* notesLabel = nullptr;

private:
    void setupViews();
};
