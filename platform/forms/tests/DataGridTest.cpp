// The data grid widget driven with QTest as the end user drives it.
#include "GridFixtures.h"

#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace gridtest;
using ado::RecordsetPtr;
using forms::DataGrid;
using forms::Twips;

namespace {

// A grid shown in an active window, so that clicks and keys reach it.
class ShownGrid : public ::testing::Test {
protected:
    // Window activation is asynchronous, and keys sent before it may miss the grid. A failed
    // assertion here also keeps the test body from running.
    void SetUp() override
    {
        grid.resize(640, 300);
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }

    QTableView* pane(int i = 0) const { return grid.split(i); }

    // The point is in the viewport coordinates of the given split and follows its scrolling, so a
    // cell must be scrolled into view before it can be clicked.
    QPoint cellCentre(int row, int column, int split = 0) const
    {
        return pane(split)->visualRect(grid.model()->index(row, column)).center();
    }

    void clickCell(int row, int column, int split = 0)
    {
        QTest::mouseClick(pane(split)->viewport(), Qt::LeftButton, {}, cellCentre(row, column, split));
    }

    // Types a text into a cell as the end user does: a key opens the editor,
    // Return commits it.
    void typeInto(int row, int column, const QString& text)
    {
        // The text must not be empty, and its first character must be Latin-1, because it is sent
        // as a single key. For "Smith" the S opens the editor and lands in it, then "mith" is
        // typed into whatever widget has the focus.
        clickCell(row, column);
        QTest::keyClick(pane(), text.at(0).toLatin1());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, pane()) << "no editor opened";
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();   // the delegate commits on Return by a queued call
    }

    // Clicks the middle of the section, since a press near its edge would start a resize instead.
    // The position takes sideways scrolling into account.
    void clickHeader(int column, int split = 0)
    {
        QHeaderView* header = pane(split)->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Finds the button whether it is visible or hidden, so tests can ask for either. It takes the
    // first tool button under the viewport.
    QToolButton* cellButton(int split = 0) const
    {
        return pane(split)->viewport()->findChild<QToolButton*>();
    }

    DataGrid grid;
};

// The text names its cell: row 2, column 1 holds "2.1", so a wrong row or column shows in the
// value compared.
QList<QStringList> rowsOf(int n, int columns)
{
    QList<QStringList> rows;
    for (int r = 0; r < n; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("%1.%2").arg(r).arg(c);
        rows << row;
    }
    return rows;
}

} // namespace

TEST_F(ShownGrid, AUserEditGivesCellEditedAndACodeWriteDoesNot)
{
    RecordsetPtr rs = texts({"A", "B"}, {{"a0", "b0"}, {"a1", "b1"}, {"a2", "b2"}});
    grid.bind(rs);
    QSignalSpy edited(&grid, &DataGrid::cellEdited);

    typeInto(1, 1, "Smith");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 1);
    const auto before = edited.at(0).at(1).value<forms::CellBeforeEdit>();
    EXPECT_FALSE(before.appended);
    EXPECT_EQ(before.value.toString(), "b1");   // what the cell held, so a handler can put it back
    EXPECT_EQ(rs->value("B").toString(), "Smith");   // the edited row is the current record
    // absolutePosition counts from 1 and grid rows from 0, so row 1 is position 2.
    EXPECT_EQ(rs->absolutePosition(), 2);

    // A write by code goes to the recordset directly. The grid must show the new text, but the
    // count of edits stays at 1.
    rs->moveFirst();
    rs->setValue("A", "by code");
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(pane()->model()->index(0, 0).data().toString(), "by code");

    // Opening an editor and leaving the cell as it was is no edit.
    clickCell(2, 0);
    // F2 opens the editor with the cell's text in place, whereas typing a character would replace
    // it. Return then commits the same text, which must not count as an edit.
    QTest::keyClick(pane(), Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(ShownGrid, TypingOnTheNewRowLineAppendsARecordAndStaysOnIt)
{
    RecordsetPtr rs = texts({"A", "B"}, {{"a0", "b0"}});
    grid.setAllowAddNew(true);
    grid.bind(rs);
    // One record and the new-row line make two rows.
    ASSERT_EQ(pane()->model()->rowCount(), 2);
    QSignalSpy edited(&grid, &DataGrid::cellEdited);

    clickCell(1, 1);
    EXPECT_TRUE(grid.isNewRowLine(grid.currentRow()));
    EXPECT_TRUE(rs->eof());   // the new-row line has no record yet

    typeInto(1, 1, "42");
    // Typing into column B creates the record and fills that field; A is left null. Row 1, which
    // was the new-row line, is now the record, and the line moves down to row 2.
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value("B").toString(), "42");
    EXPECT_TRUE(rs->value("A").isNull());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(edited.at(0).at(1).value<forms::CellBeforeEdit>().appended);   // no record was there
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_FALSE(grid.isNewRowLine(1));
    EXPECT_TRUE(grid.isNewRowLine(2));
}

TEST_F(ShownGrid, CurrentRowAndCurrentRecordKeepInStep)
{
    RecordsetPtr rs = numbered(30);
    // Position 5 counts from 1, so it is grid row 4.
    rs->setAbsolutePosition(5);
    grid.bind(rs);
    EXPECT_EQ(grid.currentRow(), 4);   // binding takes the recordset's current record

    clickCell(2, 0);
    EXPECT_EQ(rs->absolutePosition(), 3);
    QTest::keyClick(pane(), Qt::Key_Down);
    EXPECT_EQ(rs->value("A").toString(), "r3");

    rs->setAbsolutePosition(25);   // moves by code carry no notice...
    EXPECT_EQ(grid.currentRow(), 3);
    grid.followRecordset();         // ...the grid takes them when told
    EXPECT_EQ(grid.currentRow(), 24);
    // Row 24 lies below what a grid of this height can show from the top, so following the
    // recordset has to scroll as well.
    EXPECT_TRUE(pane()->viewport()->rect().intersects(grid.cellRect(24, 0)));

    rs->setSort("A DESC");          // a change notice: the grid follows the first record
    EXPECT_EQ(grid.currentRow(), 0);
    // The values sort as text, so in descending order "r9" comes before "r29".
    EXPECT_EQ(pane()->model()->index(0, 0).data().toString(), "r9");

    rs->moveLast();
    rs->moveNext();                 // EOF: no row is current after the next notice
    rs->clone()->setSort("A");      // a clone's sort is a notice for its cursor only
    EXPECT_EQ(grid.currentRow(), 0);
    // Writing through a clone changes the shared data, and that notice does reach the grid. The
    // grid then reads its own recordset's position, which is EOF, and having no new-row line it
    // ends with no current row.
    RecordsetPtr other = rs->clone();
    other->moveFirst();
    other->setValue("A", "changed");
    EXPECT_EQ(grid.currentRow(), -1);
}

TEST_F(ShownGrid, AHeaderClickGivesTheColumnAndTheRowBeforeItAndNeitherSortsNorMoves)
{
    // Column A is in descending order, so a sort started by the header click would visibly reverse
    // the rows.
    RecordsetPtr rs = texts({"A", "B", "C"}, {{"z", "1", "x"}, {"y", "2", "y"}, {"x", "3", "z"}, {"w", "4", ""}});
    grid.bind(rs);
    clickCell(3, 1);
    QSignalSpy headers(&grid, &DataGrid::headerClicked);

    rs->moveFirst();   // the handler still finds the grid's row in the recordset
    clickHeader(0);
    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(headers.at(0).at(0).toInt(), 0);
    // The second argument is the grid's current row, which a click on the header leaves at 3.
    EXPECT_EQ(headers.at(0).at(1).toInt(), 3);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.currentColumn(), 1);
    // The recordset was moved to its first record before the click, so "4" shows that it was
    // brought back to the grid's row.
    EXPECT_EQ(rs->value("B").toString(), "4");
    EXPECT_EQ(columnOf(rs, 0), QStringList({"z", "y", "x", "w"}));
    EXPECT_FALSE(pane()->isSortingEnabled());
    EXPECT_FALSE(pane()->horizontalHeader()->isSortIndicatorShown());

    clickHeader(2);
    EXPECT_EQ(headers.at(1).at(0).toInt(), 2);
    EXPECT_EQ(headers.at(1).at(1).toInt(), 3);
}

TEST_F(ShownGrid, CellButtonsShowInTheCurrentCellOfTheirColumnsAndReportTheColumn)
{
    RecordsetPtr rs = texts({"A", "B", "C"}, rowsOf(5, 3));
    grid.bind(rs);
    grid.setCellButton(1, true);
    grid.setCellButton(2, true);
    QSignalSpy buttons(&grid, &DataGrid::cellButtonClicked);
    QSignalSpy edited(&grid, &DataGrid::cellEdited);

    // Column 0 has no button, so the button exists but stays hidden while the current cell is
    // there.
    clickCell(2, 0);
    EXPECT_FALSE(cellButton()->isVisible());
    clickCell(2, 1);
    ASSERT_TRUE(cellButton()->isVisible());
    const QRect cell = pane()->visualRect(grid.model()->index(2, 1));
    // The button is a child of the viewport, so its geometry and the cell's rectangle share one
    // coordinate system.
    EXPECT_TRUE(cell.contains(cellButton()->geometry()));
    EXPECT_EQ(cellButton()->geometry().right(), cell.right());

    // Moving the recordset away first shows that the click puts it back: the value read afterwards
    // is "2.1", from grid row 2.
    rs->moveFirst();
    QTest::mouseClick(cellButton(), Qt::LeftButton);
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.at(0).at(0).toInt(), 1);
    EXPECT_EQ(rs->value("B").toString(), "2.1");

    // An open edit is committed before the button's notice.
    clickCell(3, 2);
    // The key opens an editor holding "q" and nothing commits it. The button must still be visible
    // beside the open editor, and clicking it has to write the value and give one edit notice.
    QTest::keyClick(pane(), 'q');
    ASSERT_TRUE(cellButton()->isVisible());
    QTest::mouseClick(cellButton(), Qt::LeftButton);
    EXPECT_EQ(edited.count(), 1);
    ASSERT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons.at(1).at(0).toInt(), 2);
    EXPECT_EQ(rs->value("C").toString(), "q");

    // Binding again starts without buttons, as it starts with default widths.
    grid.bind(rs);
    EXPECT_FALSE(grid.hasCellButton(1));
    EXPECT_FALSE(cellButton()->isVisible());
}

TEST(Twips, PixelsAreTwipsTimesDpiOver1440)
{
    struct Case {
        double twips, dpi;
        int pixels;
    };
    // The cases include fractions that round down: 1550 twips at 96 dpi are 103.33 pixels and give
    // 103, and 1000 at 120 dpi are 83.33 and give 83.
    const Case cases[] = {{1440, 96, 96}, {1500, 96, 100}, {1550, 96, 103}, {1000, 120, 83}, {15, 96, 1}, {0, 96, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Twips::toPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    // At 96 dpi a pixel is 15 twips, so 100 pixels are 1500 and 685 are 10275.
    EXPECT_DOUBLE_EQ(Twips::fromPixels(100, 96), 1500);
    EXPECT_DOUBLE_EQ(Twips::fromPixels(685, 96), 10275);
}

TEST_F(ShownGrid, ColumnWidthsAreSetAndReadInTwipsForEverySplit)
{
    RecordsetPtr rs = texts({"TableFrom", "Join", "TableTo", "FieldFrom", "Compare", "FieldTo"}, rowsOf(2, 6));
    grid.bind(rs);
    const double widths[] = {1500, 1550, 1500, 1800, 1000, 1800};
    for (int c = 0; c < 6; ++c)
        grid.setColumnWidthTwips(c, widths[c]);
    for (int c = 0; c < 6; ++c) {
        // The grid has to give back the twips it was set to, not a value worked out from the
        // pixels. At 96 dpi, 1550 twips become 103 pixels, which would read back as 1545.
        EXPECT_DOUBLE_EQ(grid.columnWidthTwips(c), widths[c]) << c;
        EXPECT_EQ(pane()->columnWidth(c), Twips::toPixelsX(pane(), widths[c])) << c;
    }

    // Widening by half reads and sets the same twips.
    grid.setColumnWidthTwips(1, grid.columnWidthTwips(1) * 1.5);
    // 1550 x 1.5 is 2325. Starting from the rounded pixel width would miss it.
    EXPECT_DOUBLE_EQ(grid.columnWidthTwips(1), 2325);

    ASSERT_TRUE(grid.addSplit());
    // A new split takes over the widths already set; the width set next must reach both splits.
    EXPECT_EQ(pane(1)->columnWidth(3), pane(0)->columnWidth(3));
    grid.setColumnWidthTwips(4, 700);
    EXPECT_EQ(pane(1)->columnWidth(4), Twips::toPixelsX(pane(), 700));

    // A width the end user drags holds for every split and reads in twips.
    pane(1)->horizontalHeader()->resizeSection(0, 90);
    // A dragged width has no twips of its own, so it is worked out from the pixels: 90 at 96 dpi
    // read as 1350.
    EXPECT_EQ(pane(0)->columnWidth(0), 90);
    EXPECT_DOUBLE_EQ(grid.columnWidthTwips(0), Twips::fromPixelsX(pane(), 90));

    // Binding drops the widths, even for the same recordset, and the columns return to the
    // header's default size.
    grid.bind(rs);
    EXPECT_EQ(pane()->columnWidth(4), pane()->horizontalHeader()->defaultSectionSize());
}

TEST_F(ShownGrid, ACellRectPlacesAListUnderTheCell)
{
    RecordsetPtr rs = texts({"A", "B", "C"}, rowsOf(6, 3));
    grid.bind(rs);
    grid.setColumnWidthTwips(0, 1500);
    grid.setColumnWidthTwips(1, 1000);
    clickCell(2, 1);
    // The rectangle is in the grid's own coordinates, not the viewport's, so the checks below map
    // the header and viewport positions into the grid first.
    const QRect cell = grid.cellRect(grid.currentRow(), 1);
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_EQ(cell.width(), Twips::toPixelsX(&grid, 1000));
    EXPECT_EQ(cell.height(), grid.rowHeight());
    const QPoint header = pane()->horizontalHeader()->mapTo(&grid, QPoint(0, 0));
    EXPECT_EQ(cell.left(), pane()->viewport()->mapTo(&grid, QPoint(0, 0)).x() + pane()->columnWidth(0));
    // Nothing is scrolled, so the top of row 2 is the header's bottom edge plus two row heights.
    EXPECT_EQ(cell.top(), header.y() + pane()->horizontalHeader()->height() + 2 * grid.rowHeight());
    // The point under the cell's middle belongs to that cell.
    const QPoint inPane = pane()->viewport()->mapFrom(&grid, cell.center());
    EXPECT_EQ(pane()->indexAt(inPane), grid.model()->index(2, 1));

    // Row 6 and column 3 are one past the end of six rows and three columns, and both give an
    // empty rectangle.
    EXPECT_TRUE(grid.cellRect(6, 0).isEmpty());
    EXPECT_TRUE(grid.cellRect(0, 3).isEmpty());
}

TEST_F(ShownGrid, ScrollingAndMovingTheCurrentCellAreNoticed)
{
    RecordsetPtr rs = texts({"A", "B"}, rowsOf(100, 2));
    grid.bind(rs);
    QSignalSpy scrolled(&grid, &DataGrid::scrolled);
    QSignalSpy moved(&grid, &DataGrid::currentCellChanged);

    clickCell(1, 1);
    // One click may give more than one notice, so the last one is checked for the cell reached.
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 1);
    EXPECT_EQ(moved.last().at(1).toInt(), 1);
    pane()->verticalScrollBar()->setValue(10);
    EXPECT_GE(scrolled.count(), 1);
}

TEST_F(ShownGrid, SplitsShareRowsScrollDownTogetherAndAcrossApart)
{
    // Two hundred rows and twelve columns overflow the grid both ways, which gives the scroll bars
    // a range to move in.
    RecordsetPtr rs = texts(QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}), rowsOf(200, 12));
    grid.bind(rs);
    EXPECT_EQ(grid.splitCount(), 1);
    EXPECT_FALSE(grid.removeSplit());   // at least one
    EXPECT_EQ(grid.splitCount(), 1);

    ASSERT_TRUE(grid.addSplit());
    ASSERT_TRUE(grid.addSplit());
    EXPECT_EQ(grid.splitCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pane(i)->model(), grid.model());
        // The shared selection model is what gives all splits one current cell.
        EXPECT_EQ(pane(i)->selectionModel(), pane(0)->selectionModel());
    }
    // Lets the layout of the new splits settle, since a scroll bar cuts a value down to the range
    // it has at that moment.
    QApplication::processEvents();

    // The middle split is scrolled, so the splits on both sides have to follow.
    pane(1)->verticalScrollBar()->setValue(40);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pane(i)->verticalScrollBar()->value(), 40) << i;
    pane(0)->horizontalScrollBar()->setValue(pane(0)->horizontalScrollBar()->maximum());
    // Makes sure that the first split really moved; without it the zeros below would prove
    // nothing.
    EXPECT_GT(pane(0)->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(pane(1)->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(pane(2)->horizontalScrollBar()->value(), 0);

    // One current cell for all splits; the cell button shows in the split worked in.
    grid.setCellButton(0, true);
    // The rows are scrolled to 40, so row 45 is in view and can be clicked.
    clickCell(45, 0, 2);
    EXPECT_EQ(grid.currentSplit(), 2);
    EXPECT_EQ(grid.currentRow(), 45);
    EXPECT_EQ(pane(0)->currentIndex().row(), 45);
    EXPECT_EQ(rs->absolutePosition(), 46);
    EXPECT_TRUE(cellButton(2)->isVisible());
    EXPECT_FALSE(cellButton(0)->isVisible());
    // The click made a cell of column 0 current in split 2. Split 0 shares that current cell but
    // must stay scrolled to its right end.
    EXPECT_EQ(pane(0)->horizontalScrollBar()->value(), pane(0)->horizontalScrollBar()->maximum());

    EXPECT_TRUE(grid.removeSplit());   // the last one goes, with the current split
    EXPECT_EQ(grid.splitCount(), 2);
    // The current split was the one removed, so the one before it takes over, and the current row
    // is kept.
    EXPECT_EQ(grid.currentSplit(), 1);
    EXPECT_EQ(grid.currentRow(), 45);
    EXPECT_TRUE(grid.removeSplit());
    EXPECT_FALSE(grid.removeSplit());
    EXPECT_EQ(grid.splitCount(), 1);

    // Splits stay when the grid is bound again; there is a limit to them.
    ASSERT_TRUE(grid.addSplit());
    grid.bind(numbered(3));
    EXPECT_EQ(grid.splitCount(), 2);
    EXPECT_EQ(pane(1)->model()->rowCount(), 3);
    // Each pass adds one split or fails the test, so the loop ends at maxSplits, where one more
    // must be refused.
    while (grid.splitCount() < DataGrid::maxSplits)
        ASSERT_TRUE(grid.addSplit());
    EXPECT_FALSE(grid.addSplit());
    EXPECT_EQ(grid.splitCount(), DataGrid::maxSplits);
}

TEST_F(ShownGrid, ReadOnlyTakesNoTypingAndShowsNoNewRowLine)
{
    SqliteResult db("CREATE TABLE R (Id INTEGER, Name TEXT);"
                    "INSERT INTO R VALUES (1, 'one'), (2, 'two'), (3, 'three');");
    // Adding is allowed here, but the recordset opened from the query makes the grid read-only,
    // and that wins: three records give three rows and no new-row line.
    grid.setAllowAddNew(true);
    grid.bind(db.open("SELECT Id, Name FROM R ORDER BY Id"));
    EXPECT_TRUE(grid.isReadOnly());
    EXPECT_EQ(pane()->model()->rowCount(), 3);
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    clickCell(1, 1);
    QTest::keyClick(pane(), 'x');
    // The focus staying on the table means that no editor was opened.
    EXPECT_EQ(QApplication::focusWidget(), pane());
    EXPECT_EQ(pane()->model()->index(1, 1).data().toString(), "two");
    EXPECT_EQ(grid.recordset()->value("Name").toString(), "two");

    RecordsetPtr rs = numbered(2);
    // Here the grid's own setting does the refusing, on a recordset of the kind edited in other
    // tests. Adding is still allowed, so two rows show that this setting hides the new-row line
    // too.
    grid.setReadOnly(true);
    grid.bind(rs);
    EXPECT_EQ(pane()->model()->rowCount(), 2);
    clickCell(0, 0);
    QTest::keyClick(pane(), 'x');
    EXPECT_EQ(rs->value("A").toString(), "r0");
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(ShownGrid, ARefusedEditIsReportedAndTheCellKeepsItsValue)
{
    RecordsetPtr rs = ado::Recordset::create();
    // The field holds two characters, so the "abc" typed below is one too long.
    rs->fields().append("Code", ado::adVarChar, 2);
    rs->open();
    rs->addNew();
    rs->setValue("Code", "ab");
    grid.bind(rs);
    QSignalSpy refused(&grid, &DataGrid::editRefused);
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    typeInto(0, 0, "abc");
    ASSERT_EQ(refused.count(), 1);
    // The second argument is the message for the refusal, which must not be empty.
    EXPECT_FALSE(refused.at(0).at(1).toString().isEmpty());
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(rs->value("Code").toString(), "ab");
}

TEST_F(ShownGrid, AnEditOpenWhenCodeBindsAgainIsKeptWithoutANotice)
{
    RecordsetPtr first = numbered(2);
    grid.bind(first);
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    clickCell(1, 0);
    // The editor is opened and filled with "kept" but no Return is sent, so the text is still
    // uncommitted when the grid is bound again.
    QTest::keyClick(pane(), 'k');
    ASSERT_NE(QApplication::focusWidget(), pane());
    QTest::keyClicks(QApplication::focusWidget(), "ept");
    grid.bind(numbered(1));
    // Binding commits the open text into the recordset being left. valueAt names the row itself,
    // so the check does not depend on that recordset's current record.
    EXPECT_EQ(first->valueAt(1, 0).toString(), "kept");
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(grid.cellText(0, 0), "r0");
}

TEST_F(ShownGrid, AReplacedOrClosedRecordsetIsNeverShownAgain)
{
    RecordsetPtr first = numbered(4);
    grid.bind(first);
    RecordsetPtr second = texts({"X"}, {{"x0"}});
    grid.bind(second);
    EXPECT_EQ(grid.recordset(), second);
    // The first recordset is still alive and takes a new record, but the grid must no longer react
    // to it: it keeps the one row and the header of the second.
    first->addNew();
    first->setValue("A", "late");
    EXPECT_EQ(pane()->model()->rowCount(), 1);
    EXPECT_EQ(pane()->model()->headerData(0, Qt::Horizontal).toString(), "X");

    second->close();   // a recordset closed under the grid leaves it empty, not broken
    EXPECT_EQ(pane()->model()->rowCount(), 0);
    EXPECT_EQ(grid.currentRow(), -1);
    // Painting happens at once here, so anything still reading the closed recordset would do so
    // inside this test.
    pane()->repaint();
    grid.unbind();
    EXPECT_EQ(grid.recordset(), nullptr);
    EXPECT_EQ(pane()->model()->columnCount(), 0);
}

TEST_F(ShownGrid, AnEmptyGridWithANewRowLineStandsOnItAndCodeAppendsBeforeIt)
{
    RecordsetPtr rs = texts({"A", "B"}, {});
    grid.setAllowAddNew(true);
    grid.bind(rs);
    grid.setCellButton(1, true);
    EXPECT_EQ(grid.currentRow(), 0);   // the recordset is at EOF: the new-row line
    EXPECT_TRUE(grid.isNewRowLine(0));
    clickCell(0, 1);
    EXPECT_TRUE(cellButton()->isVisible());
    // The new-row line has no record behind it, and its cells read as empty text.
    EXPECT_EQ(grid.cellText(0, 1), "");

    // What a handler does for a button on the new-row line: a record of its own.
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    rs->addNew();
    rs->setValue("B", "42");
    rs->update();
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.cellText(0, 1), "42");
    // The new record takes row 0 and pushes the new-row line to row 1. The current row stays 0 and
    // so now stands on the record.
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_FALSE(grid.isNewRowLine(0));
    EXPECT_TRUE(grid.isNewRowLine(1));

    // Moving past the last record puts the recordset at EOF, and with a new-row line present that
    // line becomes current instead of no row. The column clicked earlier, 1, is kept.
    rs->moveLast();
    rs->moveNext();
    grid.followRecordset();
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
}

namespace {

// The texts a style is asked to draw: the header labels as they show.
class DrawnTexts : public QProxyStyle {
public:
    // Notes the text as the header passes it, already shortened where it does not fit, and then
    // draws it as the base style would.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        drawn << text;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    // Mutable because the drawing function that fills it is const.
    mutable QStringList drawn;
};

TEST_F(ShownGrid, AHeaderWiderThanItsColumnShowsItsBeginningAndAnEllipsis)
{
    const QStringList names{QStringLiteral("[Customers].[CustomerID]"), QStringLiteral("ID"),
                            QStringLiteral("COUNTOFOrderID")};
    grid.bind(texts(names, {{"ALFKI", "1", "6"}}));
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidthTwips(c, 900);
    // The header does not take ownership of a style set on it, so the test has to delete it.
    auto* style = new DrawnTexts;
    QHeaderView* header = pane()->horizontalHeader();
    header->setStyle(style);
    QImage image(header->size(), QImage::Format_ARGB32);
    // Rendering into an image calls the style at once, without waiting for a paint event from the
    // window.
    header->viewport()->render(&image);

    QStringList shown = style->drawn;
    // A label may be drawn more than once. Removing repeats keeps the first of each, so the texts
    // stay in column order and shown[c] belongs to column c.
    shown.removeDuplicates();
    ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    const QChar ellipsis(0x2026);
    for (int c : {0, 2}) {
        SCOPED_TRACE(names[c].toStdString());
        const QString& text = shown[c];
        ASSERT_TRUE(text.endsWith(ellipsis)) << text.toStdString();
        // At least three characters of the name have to remain before the ellipsis.
        EXPECT_GE(text.size(), 4);
        // With the ellipsis cut off, the rest must be the start of the name, which rules out
        // shortening in the middle or on the left.
        EXPECT_TRUE(names[c].startsWith(text.chopped(1))) << text.toStdString();
        EXPECT_LE(header->fontMetrics().horizontalAdvance(text), header->sectionSize(c));
    }
    EXPECT_EQ(shown[1], "ID");   // one that fits shows whole
    // The header must let go of the style before it is deleted, or it would keep a pointer to a
    // destroyed object.
    header->setStyle(nullptr);
    delete style;
}

} // namespace
