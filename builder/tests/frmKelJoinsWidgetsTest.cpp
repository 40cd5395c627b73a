// The Build Joins tab on the real widgets, driven with QTest offscreen: the
// table combos, the lock button, the field lists, Add Join, the joins grid
// and the compare list over it.
#include "builder/frmKel.h"
#include "builder/tests/WindowFixture.h"
#include "builder/tests/JoinHands.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The point is in viewport coordinates, because visualItemRect reports the row's rectangle there,
// so a click at it has to go to list->viewport() and not to the list itself. The row must exist:
// item() returns null for a row outside the list.
QPoint centreOf(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// Looks the item up by its whole text and demands exactly one match, so a missing or doubled entry
// fails the test instead of clicking some other row. A fatal failure here leaves just this
// function; the caller runs on unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
void clickItem(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, list->row(found[0])));
}

// Turns the helper's false into a fatal failure that names the text. It returns void because
// gtest's ASSERT macros need a void function.
void chooseByKeys(QComboBox* combo, const QString& text)
{
    ASSERT_TRUE(joinhands::chooseByKeys(combo, text)) << text.toStdString();
}

// Icons have no comparison of their own, so the icon is rendered at 16 pixels and turned into a
// QImage, whose == compares the pixels. The image it is held against must have the same size to be
// equal.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(16).toImage();
}

// Each test starts from a prepared two-table database. Most then call showOnJoins to reach the
// tab, and lockAndJoin when they need a finished join to work on.
class JoinsWidgets : public ::testing::Test {
protected:
    // Also called by hand in the table-move test, which rebuilds the prepared state after each of
    // its cases, so it must work more than once on the same fixture object.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(windowfixture::prepare(db.connectionString(), QStringLiteral("Shop"), {"[Orders]", "[Customers]"}));
    }
    // The tests share the window through frmKel::instance(), so it is unloaded here to keep one
    // test's tables and joins out of the next.
    void TearDown() override { windowfixture::unloadWindow(); }
    // Gets to tab 1 by real clicks. The checks are EXPECT because the function returns a value,
    // which gtest's fatal asserts do not allow.
    frmKel* showOnJoins()
    {
        frmKel* w = frmKel::instance();
        w->Show(false);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        // Both tables are moved over before the tab is clicked, since the join combos offer the
        // selected tables.
        QTest::mouseClick(w->cmdPymTableRightAll, Qt::LeftButton);
        QTest::mouseClick(w->TabKel->tabBar(), Qt::LeftButton, {}, w->TabKel->tabBar()->tabRect(1).center());
        EXPECT_EQ(w->TabKel->currentIndex(), 1);
        return w;
    }
    // Needs the Joins tab in front, both tables selected and no join yet, as it ends by demanding
    // exactly one grid row. No field is clicked: the lock preselects the CustomerID pair, which is
    // enough to enable Add Join.
    void lockAndJoin(frmKel* w)
    {
        chooseByKeys(w->cmbJoinTables[0], "[Orders]");
        chooseByKeys(w->cmbJoinTables[1], "[Customers]");
        QTest::mouseClick(w->cmdlockTables, Qt::LeftButton);
        ASSERT_TRUE(w->cmdAddJoin->isEnabled());
        QTest::mouseClick(w->cmdAddJoin, Qt::LeftButton);
        ASSERT_EQ(w->dgrJoinsGrid->model()->rowCount(), 1);
    }
    // Makes the Compare cell current and presses its button.
    static void pressCompareButton(frmKel* w)
    {
        QTableView* view = w->dgrJoinsGrid->split(0);
        const QRect cell = view->visualRect(w->dgrJoinsGrid->model()->index(0, 4));
        // If column 4 is current already, the cell is not clicked again, so a second press in a
        // row reaches the button alone and shows that it toggles the list.
        if (w->dgrJoinsGrid->currentColumn() != 4)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // Searched for after the cell click, as the button belongs to the current cell. findChild
        // returns null when there is none, so the next line tests the pointer before asking for
        // visibility.
        QToolButton* button = view->viewport()->findChild<QToolButton*>();
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // CustomerID is the one column name the tables share, and the lock is expected to preselect
    // it. It is the second field of Orders but the first of Customers, so swapping the tables
    // tries a first item on either side.
    SqliteFile db{"CREATE TABLE Orders (OrderID INTEGER, CustomerID TEXT, Amount REAL);"
                  "CREATE TABLE Customers (CustomerID TEXT, Name TEXT);"};
    // Collects the message boxes raised during a test, so an empty list at the end shows that no
    // step complained.
    MsgBoxRecorder boxes;
};

// Walks the tab's enabling chain: first table, second table, lock, fields, Add Join. At most steps
// it also checks that the focus moves on to the next control, then it unlocks and expects the
// start state back.
TEST_F(JoinsWidgets, ChoosingTablesLockingAndFieldClicks)
{
    frmKel* w = showOnJoins();
    // Only a table of the list can be chosen.
    EXPECT_FALSE(w->cmbJoinTables[0]->isEditable());
    EXPECT_FALSE(w->cmbJoinType->isEditable());
    EXPECT_FALSE(w->cmbJoinTables[1]->isEnabled());
    EXPECT_FALSE(w->cmdlockTables->isEnabled());
    EXPECT_EQ(w->cmdlockTables->toolTip(), "Lock Tables");
    EXPECT_EQ(imageOf(w->cmdlockTables->icon()), w->imgUnlock->pixmap().toImage());

    chooseByKeys(w->cmbJoinTables[0], "[Orders]");
    EXPECT_TRUE(w->cmbJoinTables[1]->isEnabled());
    // Two tables are selected and the first combo has taken one, so 2 - 1 = 1 is left to join it
    // with.
    EXPECT_EQ(w->cmbJoinTables[1]->count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w->cmbJoinTables[1]);
    chooseByKeys(w->cmbJoinTables[1], "[Customers]");
    EXPECT_TRUE(w->cmdlockTables->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w->cmdlockTables);

    QTest::mouseClick(w->cmdlockTables, Qt::LeftButton);
    EXPECT_EQ(w->cmdlockTables->toolTip(), "Unlock Tables");
    EXPECT_EQ(imageOf(w->cmdlockTables->icon()), w->imgLock->pixmap().toImage());
    EXPECT_FALSE(w->cmbJoinTables[0]->isEnabled());
    EXPECT_TRUE(w->cmbJoinType->isEnabled());
    // Orders has three columns, OrderID, CustomerID and Amount, and the lock fills the list with
    // them.
    EXPECT_EQ(w->lstJoinFields[0]->count(), 3);
    // The preselected pair enabled Add Join; a field of one side alone does not.
    EXPECT_TRUE(w->cmdAddJoin->isEnabled());
    // The preselected right-hand field is cleared in the widget and, on the next line, in the
    // window's state, so that neither still counts it when Amount is clicked on the left.
    w->lstJoinFields[1]->clearSelection();
    w->state().lstJoinFields[1].setListIndex(-1);
    clickItem(w->lstJoinFields[0], "[Orders].[Amount]");
    EXPECT_FALSE(w->cmdAddJoin->isEnabled());
    EXPECT_EQ(w->lstJoinFields[0]->toolTip(), "[Orders].[Amount]");
    clickItem(w->lstJoinFields[1], "[Customers].[Name]");
    EXPECT_TRUE(w->cmdAddJoin->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w->cmdAddJoin);

    // The same button unlocks: the field lists empty, the first combo loses its choice and gets
    // the focus back.
    QTest::mouseClick(w->cmdlockTables, Qt::LeftButton);
    EXPECT_EQ(imageOf(w->cmdlockTables->icon()), w->imgUnlock->pixmap().toImage());
    EXPECT_EQ(w->lstJoinFields[0]->count(), 0);
    EXPECT_EQ(w->cmbJoinTables[0]->currentIndex(), -1);
    EXPECT_EQ(QApplication::focusWidget(), w->cmbJoinTables[0]);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// Follows one join through the grid: the column widths, the place of the compare list, the ways it
// closes, and a changed operator that must reach both the grid and the join text.
TEST_F(JoinsWidgets, TheGridShowsTheJoinWithItsWidthsAndTheCompareListUnderTheCell)
{
    frmKel* w = showOnJoins();
    lockAndJoin(w);
    forms::DataGrid* grid = w->dgrJoinsGrid;
    EXPECT_TRUE(grid->isReadOnly());
    // Widths in twips, 1440 to the inch. The tolerance of 15 is one pixel at 96 dpi (1440 / 96),
    // which allows for rounding to whole pixels.
    const double widths[] = {1500, 1550, 1500, 1800, 1000, 1800};
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(grid->columnWidthTwips(c), widths[c], 15) << c;
    EXPECT_EQ(grid->cellText(0, 0), "[Orders]");
    EXPECT_EQ(grid->cellText(0, 4), "=");
    EXPECT_TRUE(grid->hasCellButton(4));

    QListWidget* list = w->lstJoinCompare;
    EXPECT_FALSE(list->isVisible());
    pressCompareButton(w);
    ASSERT_TRUE(list->isVisible());
    // cellRect counts from the grid, the list's position from the tab page. The grid's origin is
    // therefore mapped to the page and the cell's offset added; one row height more puts the list
    // directly below the cell.
    const QRect cell = grid->cellRect(grid->currentRow(), 4);
    const QPoint origin = grid->mapTo(w->tabPage[1], QPoint(0, 0));
    EXPECT_NEAR(list->x(), origin.x() + cell.left(), 1);
    EXPECT_NEAR(list->y(), origin.y() + cell.top() + grid->rowHeight(), 1);
    EXPECT_NEAR(list->width(), cell.width(), 1);
    // Column 4 is still current, so this press goes straight to the button and closes the list.
    pressCompareButton(w);
    EXPECT_FALSE(list->isVisible());

    // A scroll of the grid hides it.
    pressCompareButton(w);
    ASSERT_TRUE(list->isVisible());
    // 20000 twips are about 1333 pixels at 96 dpi, wide enough to give the grid something to
    // scroll. The events are processed next so that the scroll bar has its new range before it is
    // read.
    grid->setColumnWidthTwips(5, 20000);
    QApplication::processEvents();
    QScrollBar* across = grid->split(0)->horizontalScrollBar();
    // Without a range, setValue would change nothing, no scroll would happen and the check after
    // it would prove nothing.
    ASSERT_GT(across->maximum(), 0);
    across->setValue(across->value() + 20);
    EXPECT_FALSE(list->isVisible());
    // Scrolled back and, on the next line, given its normal widths, so that the Compare cell is in
    // view again for the next mouse click.
    across->setValue(0);
    w->presenter().SetJoinGridWidths();

    // ">=" goes into the grid's row and the join text.
    pressCompareButton(w);
    ASSERT_TRUE(list->isVisible());
    clickItem(list, ">=");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(grid->cellText(0, 4), ">=");
    EXPECT_TRUE(w->presenter().members().sJoinText.contains(">="));
    // Changing the operator must not close the tab that the join opened.
    EXPECT_TRUE(w->TabKel->isTabEnabled(2));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// The click goes to column 1 of the same row, so a change of column alone has to hide the list.
TEST_F(JoinsWidgets, ANewCurrentCellHidesTheCompareList)
{
    frmKel* w = showOnJoins();
    lockAndJoin(w);
    pressCompareButton(w);
    ASSERT_TRUE(w->lstJoinCompare->isVisible());
    QTableView* view = w->dgrJoinsGrid->split(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(w->dgrJoinsGrid->model()->index(0, 1)).center());
    EXPECT_FALSE(w->lstJoinCompare->isVisible());
}

TEST_F(JoinsWidgets, JoinStepsPlayThroughTheRealWidgets)
{
    // Three tables: an inner join with a further condition, then a left join
    // whose comparison is changed in the compare list.
    makeDatabase(db.path(), "CREATE TABLE Items (OrderID INTEGER, Qty INTEGER);");
    // The fixture prepared two names only. The third is added before the window is shown, so that
    // it is among the tables moved over.
    kel().colTables->add(QStringLiteral("[Items]"), QStringLiteral("[Items]"));
    frmKel* w = frmKel::instance();
    w->Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->cmdPymTableRightAll, Qt::LeftButton);
    // One join step as joinhands::join takes it: the kind, the two qualified fields and the
    // operator between them.
    struct Step {
        const char* kind;
        const char* from;
        const char* compare;
        const char* to;
    };
    // The order matters: "and join" extends the join made just before it, and the left join then
    // hangs Items on Orders, which is already part of the text.
    const Step steps[] = {
        {"join", "[Orders].[CustomerID]", "=", "[Customers].[CustomerID]"},
        {"and join", "[Orders].[Amount]", "=", "[Customers].[Name]"},
        {"left join", "[Orders].[OrderID]", ">=", "[Items].[OrderID]"},
    };
    // The helper returns an empty string for a step it could play and a reason otherwise, so a
    // failure prints why.
    for (const Step& st : steps)
        EXPECT_EQ(joinhands::join(*w, st.kind, st.from, st.compare, st.to), "") << st.kind;
    // The further condition lands inside the first join's parentheses after AND, and the left join
    // wraps the whole. The two blanks before LEFT OUTER belong to the expected text.
    EXPECT_EQ(w->presenter().members().sJoinText,
              "(([Orders] INNER JOIN [Customers] ON [Orders].[CustomerID] = [Customers].[CustomerID] AND "
              "[Orders].[Amount] = [Customers].[Name])  LEFT OUTER JOIN [Items] ON [Orders].[OrderID] >= "
              "[Items].[OrderID])");
    // The further condition has a grid row of its own, so the left join is the third row, index 2.
    EXPECT_EQ(w->dgrJoinsGrid->cellText(2, 4), ">=");
    EXPECT_TRUE(w->TabKel->isTabEnabled(2));
    // A refused step comes back as text too and can be compared like a success. Here the helper
    // stops at the from-field.
    EXPECT_EQ(joinhands::join(*w, "and join", "[Orders].[OrderID]", "=", "[Items].[Qty]"),
              "[Orders].[OrderID] is not in the from-field list");
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// Runs the lock twice on the same window with the tables swapped, so CustomerID is the first item
// once in the left list and once in the right.
TEST_F(JoinsWidgets, TheLockShowsThePreselectedFieldsSelectedAlsoAsTheFirstItemOfTheirList)
{
    frmKel* w = showOnJoins();
    struct Case {
        const char* from;
        const char* to;
        const char* fromField;
        const char* toField;
    };
    const Case cases[] = {
        {"[Customers]", "[Orders]", "[Customers].[CustomerID]", "[Orders].[CustomerID]"},
        {"[Orders]", "[Customers]", "[Orders].[CustomerID]", "[Customers].[CustomerID]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        chooseByKeys(w->cmbJoinTables[0], c.from);
        chooseByKeys(w->cmbJoinTables[1], c.to);
        QTest::mouseClick(w->cmdlockTables, Qt::LeftButton);
        const char* const wanted[] = {c.fromField, c.toField};
        for (int side = 0; side < 2; ++side) {
            QListWidget* list = w->lstJoinFields[side];
            // Qt keeps the selected item and the current item apart, so a row can be current
            // without being selected. Both are checked on each side.
            ASSERT_EQ(list->selectedItems().size(), 1) << side;
            EXPECT_EQ(list->selectedItems().first()->text(), wanted[side]);
            EXPECT_EQ(list->currentItem()->text(), wanted[side]);
        }
        EXPECT_TRUE(w->cmdAddJoin->isEnabled());
        QTest::mouseClick(w->cmdlockTables, Qt::LeftButton);   // unlocked for the next pair
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// Tabs 2 to 4 may stay open only while the joins cover the selected tables. Each case builds one
// join of Orders and Customers, returns to the tables and presses a move button.
TEST_F(JoinsWidgets, ATableMoveKeepsTheLaterTabsOpenWhileTheJoinsTakeInEverySelectedTable)
{
    makeDatabase(db.path(), "CREATE TABLE Items (OrderID INTEGER, Qty INTEGER);");
    kel().colTables->add(QStringLiteral("[Items]"), QStringLiteral("[Items]"));
    // Which button is pressed, and whether the list it moves from has a table chosen.
    enum Move { RightNothingSelected, RightAnotherTable, LeftNothingSelected };
    // laterTabs is the expected state of tabs 2 to 4, joins the number of join records left after
    // the move.
    struct Case {
        const char* name;
        Move move;
        bool laterTabs;
        int joins;
    };
    // In the first case nothing moves and the one join still covers both tables. In the second
    // Items comes over without a join, so the tabs close though the join stays.
    const Case cases[] = {
        {"> with nothing selected", RightNothingSelected, true, 1},
        {"> with a table not joined", RightAnotherTable, false, 1},
        {"< with nothing selected", LeftNothingSelected, false, 0},   // the move back removes every join
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmKel* w = frmKel::instance();
        w->Show(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        frmKelState& s = w->state();
        // Moved one at a time instead of all together, so that Items stays behind for the second
        // case.
        for (const char* table : {"[Orders]", "[Customers]"}) {
            clickItem(w->lstPymTableSelection, QString::fromLatin1(table));
            QTest::mouseClick(w->cmdPymTableRight, Qt::LeftButton);
        }
        QTabBar* tabs = w->TabKel->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(w->TabKel->currentIndex(), 1);
        ASSERT_NO_FATAL_FAILURE(lockAndJoin(w));
        ASSERT_TRUE(w->TabKel->isTabEnabled(2));
        // The move buttons are on the first tab, so it has to be in front before they can be
        // clicked.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        ASSERT_EQ(w->TabKel->currentIndex(), 0);

        QPushButton* button = c.move == LeftNothingSelected ? w->cmdPymTableLeft : w->cmdPymTableRight;
        // The list the button takes from: the selected tables for "<", the offered ones for ">".
        // Its index is set to -1 in the cases with nothing selected.
        forms::ListBoxState& from = c.move == LeftNothingSelected ? s.lstPymTableTo : s.lstPymTableSelection;
        if (c.move == RightAnotherTable)
            clickItem(w->lstPymTableSelection, QStringLiteral("[Items]"));
        else
            from.setListIndex(-1);
        (c.move == LeftNothingSelected ? s.cmdPymTableLeft : s.cmdPymTableRight).setEnabled(true);
        // The button was switched on through the state just before, because Qt passes no click to
        // a disabled button.
        QTest::mouseClick(button, Qt::LeftButton);

        EXPECT_EQ(kel().rsJoins->recordCount(), c.joins);
        EXPECT_TRUE(w->TabKel->isTabEnabled(1));
        for (int tab = 2; tab <= 4; ++tab)
            EXPECT_EQ(w->TabKel->isTabEnabled(tab), c.laterTabs) << tab;
        EXPECT_TRUE(boxes.boxes.isEmpty());
        // Each case needs a fresh window without joins. SetUp prepares two names only, so Items is
        // added to the collection again after it.
        windowfixture::unloadWindow();
        SetUp();
        kel().colTables->add(QStringLiteral("[Items]"), QStringLiteral("[Items]"));
    }
}

} // namespace
