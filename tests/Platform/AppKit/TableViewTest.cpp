/*
 * Drives a table view through loading, reloading, scrolling, hiding and automatic sizing, and
 * checks which row views exist and how cells are reused. Rows acts as data source and delegate at
 * once: the table asks it for counts, heights and cells, and it logs the rows added and removed.
 * Changing the texts has no effect on a loaded table until reloadData is called. The cell factory
 * counts what it builds, so a low count proves that cells came from the pool. Some tests place the
 * table in a scroll view, where the viewport decides which rows get views.
 */
#include "Platform/AppKit/NSScrollView.h"
#include "Platform/AppKit/NSTableColumn.h"
#include "Platform/AppKit/NSTableRowView.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/AppKit/NSTableViewDataSource.h"
#include "Platform/AppKit/NSTableViewDelegate.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QLabel>
#include <QScrollBar>

#include <set>
#include <string>
#include <vector>

namespace {

class Rows : public NSTableViewDataSource, public NSTableViewDelegate {
public:
    long numberOfRowsInTableView(NSTableView&) override { return static_cast<long>(texts.size()); }
    QWidget* tableViewViewForTableColumn(NSTableView& table, NSTableColumn& column, long row) override {
        // Null leaves the cell empty, and viewAtColumn then returns null for it.
        if (column.identifier() == "Blank") return nullptr;
        // The cast relies on the fixture's "Cell" factory making QLabels. A pooled label still
        // carries its former row's text, so the text is set every time.
        auto* label = static_cast<QLabel*>(table.makeViewWithIdentifier("Cell"));
        label->setText(QString::fromStdString(texts[row]));
        return label;
    }
    double tableViewHeightOfRow(NSTableView&, long row) override { return height; }
    void tableViewDidAddRowView(NSTableView&, NSTableRowView& rowView, long row) override {
        // Reading the cell's text here proves that the cell is already in the row view when the
        // table reports it.
        events.push_back("add " + std::to_string(row) + " " + cellText(rowView));
    }
    void tableViewDidRemoveRowView(NSTableView&, NSTableRowView& rowView, long row) override {
        events.push_back("remove " + std::to_string(row) + " " + cellText(rowView));
    }
    static std::string cellText(const NSTableRowView& rowView) {
        // The cast gives null for a missing cell as well as for a view that is not a label; both
        // are logged as "-".
        auto* label = qobject_cast<QLabel*>(rowView.viewAtColumn(0));
        return label ? label->text().toStdString() : "-";
    }

    std::vector<std::string> texts;
    double height = -1;
    std::vector<std::string> events;
};

class TableViewTest : public QtAppTest {
protected:
    TableViewTest() {
        table.addTableColumn("Text");
        table.registerViewForIdentifier("Cell", [this] {
            // Runs when the pool has no free cell, so this counts cells built and not cells handed
            // out.
            ++cellsMade;
            auto* label = new QLabel;
            label->setWordWrap(true);
            return label;
        });
        table.setDataSource(&rows);
        table.setDelegate(&rows);
    }
    // Collects cells by address, so two loads can be compared for shared widgets.
    std::set<QWidget*> cells() const {
        std::set<QWidget*> all;
        for (long row = 0; row < table.numberOfRows(); ++row) all.insert(table.viewAtColumn(0, row));
        return all;
    }

    Rows rows;
    NSTableView table;
    int cellsMade = 0;
};

// reloadData reports every old row view as removed (its cell still in it)
// and every new one as added; the cells come back from the reuse pool.
TEST_F(TableViewTest, ReloadReportsEachRowRemovedThenAddedAndReusesCells) {
    table.resize(200, 100);
    table.show();
    rows.texts = {"first", "second"};
    table.reloadData();
    EXPECT_EQ(rows.events, (std::vector<std::string>{"add 0 first", "add 1 second"}));
    const auto firstCells = cells();

    rows.events.clear();
    rows.texts = {"one", "two", "three"};
    table.reloadData();
    // Row views dropped by a reload are reported at -1, as their old index means nothing in the
    // new data. The old text is still readable, and the removals come before the additions.
    EXPECT_EQ(rows.events, (std::vector<std::string>{"remove -1 first", "remove -1 second", "add 0 one", "add 1 two",
                                                     "add 2 three"}));
    // Two cells came back from the first load and one more was needed for the third row: 2 + 1 =
    // 3.
    EXPECT_EQ(cellsMade, 3);
    const auto secondCells = cells();
    // std::includes needs sorted ranges, which std::set provides.
    EXPECT_TRUE(std::includes(secondCells.begin(), secondCells.end(), firstCells.begin(), firstCells.end()));

    rows.events.clear();
    rows.texts.clear();
    table.reloadData();
    EXPECT_EQ(rows.events, (std::vector<std::string>{"remove -1 one", "remove -1 two", "remove -1 three"}));
    EXPECT_EQ(table.numberOfRows(), 0);
    EXPECT_EQ(table.makeViewWithIdentifier("Unknown"), nullptr);
}

TEST_F(TableViewTest, FirstShowLoadsTheRowsAtTheDelegatesHeight) {
    rows.texts = {"alpha", "beta"};
    rows.height = 30;
    table.setIntercellSpacing({0, 4});
    table.resize(200, 100);
    table.show();
    // Delivers pending layout requests so that the positions below are final. No reloadData is
    // called here: showing the table loads it.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(table.numberOfRows(), 2);
    EXPECT_EQ(table.rowViewAtRow(0)->height(), 30);
    // The row height of 30 plus the spacing of 4 puts the second row 34 below the first.
    EXPECT_EQ(table.rowViewAtRow(1)->y() - table.rowViewAtRow(0)->y(), 34);
    saveScreen(table, "NSTableView-two-rows");
}

TEST_F(TableViewTest, BlankColumnsAndFixedWidths) {
    table.tableColumns()[0]->setWidth(80);
    table.addTableColumn("Blank");
    rows.texts = {"left"};
    table.resize(200, 40);
    table.show();
    // The set width holds although the table is 200 wide.
    EXPECT_EQ(table.viewAtColumn(0, 0)->width(), 80);
    EXPECT_EQ(table.viewAtColumn(1, 0), nullptr);
}

// A hundred rows of 20 points in a scroll view 100 points high: only the
// rows in sight have views, and scrolling through them all reuses a handful.
class ScrolledTableViewTest : public TableViewTest {
protected:
    // The base constructor has already attached the data source while it was empty; the table
    // reads these texts once it is shown. The content is 100 × 20 = 2000 high in a viewport of
    // 100.
    ScrolledTableViewTest() {
        for (int row = 0; row < 100; ++row) rows.texts.push_back("row " + std::to_string(row));
        rows.height = 20;
        table.setIntercellSpacing({0, 0});
        scrollView.setHasVerticalScroller(true);
        scrollView.setDocumentView(&table);
        scrollView.resize(200, 100);
    }
    // The scroll view is destroyed before the base class's table and would delete the widget it
    // holds, which was not allocated with new.
    ~ScrolledTableViewTest() override { scrollView.takeWidget(); }  // the fixture owns the table

    // The rows that have views, first to last.
    std::vector<long> madeRows() const {
        std::vector<long> made;
        for (long row = 0; row < table.numberOfRows(); ++row)
            if (table.rowViewAtRow(row)) made.push_back(row);
        return made;
    }
    void scrollTo(int y) { scrollView.verticalScrollBar()->setValue(y); }

    NSScrollView scrollView;
};

TEST_F(ScrolledTableViewTest, OnlyTheRowsInSightHaveViewsAndScrollingReusesThem) {
    scrollView.show();
    EXPECT_EQ(table.numberOfRows(), 100);
    EXPECT_EQ(madeRows(), (std::vector<long>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Rows::cellText(*table.rowViewAtRow(4)), "row 4");
    EXPECT_EQ(cellsMade, 5);

    rows.events.clear();
    scrollTo(30);
    // The viewport now covers 30 to 130. Row 1 spans 20 to 40 and row 6 spans 120 to 140, so both
    // are partly visible and six rows have views.
    EXPECT_EQ(madeRows(), (std::vector<long>{1, 2, 3, 4, 5, 6}));
    // Unlike in a reload, a row that scrolls away is reported with its real index. It goes before
    // the new rows come, which frees its cell for them.
    EXPECT_EQ(rows.events, (std::vector<std::string>{"remove 0 row 0", "add 5 row 5", "add 6 row 6"}));
    // Rows keep their place in the whole content, 6 × 20, whatever the scroll offset.
    EXPECT_EQ(table.rowViewAtRow(6)->y(), 120);

    std::size_t most = 0;
    // Steps of 7 stop at many offsets within a 20-high row, so the count is also taken with rows
    // cut at both edges.
    for (int y = 0; y <= scrollView.verticalScrollBar()->maximum(); y += 7) {
        scrollTo(y);
        most = std::max(most, madeRows().size());
    }
    // The maximum is 2000 - 100 = 1900, and steps of 7 end at 1897, so the last position is set
    // explicitly.
    scrollTo(scrollView.verticalScrollBar()->maximum());
    EXPECT_EQ(madeRows(), (std::vector<long>{95, 96, 97, 98, 99}));
    EXPECT_EQ(Rows::cellText(*table.rowViewAtRow(99)), "row 99");
    // A viewport of 100 touches five rows when aligned and six otherwise.
    EXPECT_LE(most, 6u);
    EXPECT_LE(cellsMade, 7) << "the cells of rows that left are reused";
    saveScreen(scrollView, "NSTableView-scrolled-to-the-end");

    table.scrollRowToVisible(10);
    // Coming from below, the scroll stops once row 10 is at the top edge: offset 200, rows 10 to
    // 14.
    EXPECT_EQ(madeRows(), (std::vector<long>{10, 11, 12, 13, 14}));
}

// Rows come and go with the table's place on screen: hidden (a page that is
// not shown) it has none; a taller viewport shows more.
TEST_F(ScrolledTableViewTest, AHiddenTableHasNoRowViews) {
    table.reloadData();
    EXPECT_TRUE(madeRows().empty()) << "never shown";
    QWidget page;
    scrollView.setParent(&page);
    page.resize(200, 300);
    page.show();
    EXPECT_EQ(madeRows().size(), 5u);
    rows.events.clear();
    page.hide();
    EXPECT_TRUE(madeRows().empty());
    EXPECT_EQ(rows.events.size(), 5u);
    // Hiding reports real indexes, as scrolling does, because the data has not changed.
    EXPECT_EQ(rows.events.front(), "remove 0 row 0");
    page.show();
    EXPECT_EQ(madeRows().size(), 5u);
    scrollView.resize(200, 160);
    // 160 / 20 = 8 rows, added by the resize alone.
    EXPECT_EQ(madeRows().size(), 8u);
    // The page is destroyed at the end of this test and would delete its children, but the scroll
    // view is a member of the fixture.
    scrollView.setParent(nullptr);
}

// A row view of the delegate's own class, taken from the pool by its
// identifier when the table has one, as the settings tables do.
class TintedRow : public NSTableRowView {};

class OwnRowViews : public Rows {
public:
    NSTableRowView* tableViewRowViewForRow(NSTableView& table, long) override {
        // No factory is registered for "RowView", so an empty pool gives null and the code below
        // makes a new one.
        if (auto* kept = dynamic_cast<TintedRow*>(table.makeViewWithIdentifier("RowView"))) return kept;
        auto* made = new TintedRow;
        // The object name is the identifier under which the table finds this row view again after
        // a reload.
        made->setObjectName("RowView");
        ++made_;
        return made;
    }
    int made_ = 0;
};

TEST_F(TableViewTest, DelegatesRowViewsAreReusedByIdentifier) {
    OwnRowViews own;
    own.texts = {"a", "b"};
    table.setDataSource(&own);
    table.setDelegate(&own);
    table.resize(200, 100);
    table.show();
    const NSTableRowView* first = table.rowViewAtRow(0);
    EXPECT_NE(dynamic_cast<const TintedRow*>(first), nullptr);
    table.reloadData();
    // Two loads of two rows asked for four row views, but only two were made.
    EXPECT_EQ(own.made_, 2);
    // The pool may hand them back in either order, so the first view may now serve either row.
    EXPECT_TRUE(table.rowViewAtRow(0) == first || table.rowViewAtRow(1) == first);
    EXPECT_EQ(table.viewAtColumn(0, 1)->property("text").toString(), "b");
}

// Rows sized to their content: a long wrapped text makes its row taller
// than a one-line row, at the scroll view's width.
TEST_F(TableViewTest, AutomaticRowHeightsFollowWrappedText) {
    table.setUsesAutomaticRowHeights(true);
    table.setBackgroundColor(NSColor::whiteColor());
    rows.texts = {"One line.",
                  "A release note long enough to wrap over several lines at the width of this small scroll view, "
                  "so that its row grows to show all of it."};
    NSScrollView scrollView;
    scrollView.setDocumentView(&table);
    scrollView.resize(220, 300);
    scrollView.show();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(table.numberOfRows(), 2);
    const int oneLine = table.rowViewAtRow(0)->height();
    EXPECT_GT(table.rowViewAtRow(1)->height(), 3 * oneLine);
    // The table must not grow wider than the viewport, or the long text would have no need to
    // wrap.
    EXPECT_LE(table.width(), scrollView.viewport()->width());
    saveScreen(scrollView, "NSTableView-automatic-row-heights");
    scrollView.takeWidget();  // the fixture owns the table
}

}  // namespace
