// The Query Results tab on the real window, driven with QTest on the
// offscreen platform: the run button, the grid of the results, the header
// click, the sort and split buttons, the panel's colours.
#include "builder/frmKel.h"
#include "builder/tests/WindowFixture.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsBridge.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/core/MemoryBudget.h"
#include "platform/forms/RichTextBox.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Clicks the tab itself instead of setting the index, so the change takes a user's path. Qt
// ignores a click on a disabled tab, so callers check the current index where it matters.
void clickTab(QTabWidget* tabs, int index)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// Clicks the middle of the header section: one that starts at 100 and is 60 wide is hit at 130.
// Near a section's edge the press would take hold of the resize handle. sectionViewportPosition
// already allows for scrolling.
void clickHeader(forms::DataGrid* grid, int column)
{
    QHeaderView* header = grid->split(0)->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Reads a column from the first to the last row of the model, also rows scrolled out of view. No
// rows give an empty list.
QStringList shown(forms::DataGrid* grid, int column)
{
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->cellText(row, column);
    return values;
}

// The tests skip the tables and fields: show() puts a statement straight into the SQL box, and the
// run button does the rest. The grid, the panel and the shared recordset are then compared with
// each other.
class ResultsWidgets : public ::testing::Test {
protected:
    // The test on runs that open nothing calls this again between its cases, which also puts back
    // the options that a case has changed.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(windowfixture::prepare(db.connectionString(), QStringLiteral("Fruit"), {"[A]", "[B]"}));
        KelGlobalDeclarations& k = kel();
        k.bShowQueryResults = true;
        k.bCreateQueryRecordset = true;
        k.bAllowExcelExport = true;
    }
    void TearDown() override { windowfixture::unloadWindow(); }
    // The window on the Build Query tab with a statement ready to run.
    frmKel* show(const QString& sql)
    {
        frmKel* w = frmKel::instance();
        w->Show(false);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        frmKelState& s = w->state();
        // No table or field was picked, so the five tabs are opened by hand to make them
        // clickable.
        for (int i = 0; i < 5; ++i)
            s.TabKel.setTabEnabled(i, true);
        // The tab is entered before the statement is set. Entering it from an earlier tab rewrites
        // the text from the model and would replace the statement.
        clickTab(w->TabKel, 3);
        kel().sSelectClause = QStringLiteral("SELECT [A].[ID]");
        s.txtSQL.setText(sql);
        // The run button is switched on by hand too, since the statement did not come from the
        // builder.
        s.cmdRunQuery.setEnabled(true);
        return w;
    }

    // The sort columns put the rows in orders that tell them apart from A.ID: names ascending give
    // IDs 2, 3, 1, the "x]y" column gives 3, 1, 2. B's rows join as 30, 10, 20 for IDs 1, 2, 3.
    SqliteFile db{"CREATE TABLE A (ID INTEGER, [Unit Name] TEXT, \"x]y\" TEXT);"
                  "CREATE TABLE B (ID INTEGER, A_ID INTEGER);"
                  "INSERT INTO A VALUES (1, 'pear', 'b'), (2, 'apple', 'c'), (3, 'fig', 'a');"
                  "INSERT INTO B VALUES (30, 1), (10, 2), (20, 3);"};
    MsgBoxRecorder boxes;
};

// Four columns with awkward names for sorting: one with a blank, one with a closing bracket, and
// two that are both called ID, at 0 and 3.
const QString kJoined =
    QStringLiteral("SELECT A.ID, A.[Unit Name], A.\"x]y\", B.ID\r\nFROM A INNER JOIN B ON A.ID = B.A_ID");

// Three runs on one window, good, rejected and good again, show that the grid, the panel and the
// buttons follow the latest outcome in both directions.
TEST_F(ResultsWidgets, TheRunShowsTheRowsAndTheColouredBoldOutcome)
{
    frmKel* w = show(kJoined);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    EXPECT_EQ(w->TabKel->currentIndex(), 4);
    forms::DataGrid* grid = w->dgrQueryResultsGrid;
    // The grid must show the very recordset that the host can reach through kel(), not a second
    // one with the same rows.
    EXPECT_EQ(grid->recordset(), kel().rsQueryResults);
    EXPECT_TRUE(grid->isReadOnly());
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_TRUE(w->cmdAsc->isEnabled());
    EXPECT_TRUE(w->cmdDesc->isEnabled());
    EXPECT_TRUE(w->cmdExcel->isEnabled());

    forms::RichTextBox* panel = w->txtSQLErrors;
    EXPECT_EQ(panel->text(), "Query Successful ... \r\n3 Records Returned");
    EXPECT_TRUE(panel->font().bold());
    EXPECT_EQ(panel->colorAt(0), 0x004000);
    // "Query Successful" fills the characters 0 to 15, so 15 is the last coloured one and the rest
    // from 16 on is black.
    EXPECT_EQ(panel->colorAt(15), 0x004000);
    EXPECT_EQ(panel->colorAt(16), 0);
    EXPECT_EQ(panel->colorAt(int(panel->text().size()) - 1), 0);

    // A rejected statement: the red head, the grid empty; then a corrected
    // one binds the grid to its new recordset.
    w->state().txtSQL.setText(QStringLiteral("SELECT Nothing FROM Nowhere"));
    // Coming back from the results tab leaves the statement just set in place, so here the text
    // may be set before the click.
    clickTab(w->TabKel, 3);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    EXPECT_EQ(grid->recordset(), nullptr);
    EXPECT_TRUE(panel->text().startsWith("SQL Syntax Error :\r\n"));
    // Colours keep red in the lowest byte, so 255 is pure red. "SQL Syntax Error :" has 18
    // characters, 0 to 17, and the text after it is black.
    EXPECT_EQ(panel->colorAt(0), 255);
    EXPECT_EQ(panel->colorAt(17), 255);
    EXPECT_EQ(panel->colorAt(18), 0);
    // With no recordset in the grid there is nothing to sort or export, so the buttons go off.
    EXPECT_FALSE(w->cmdAsc->isEnabled());
    EXPECT_FALSE(w->cmdExcel->isEnabled());

    w->state().txtSQL.setText(kJoined);
    clickTab(w->TabKel, 3);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    EXPECT_EQ(grid->recordset(), kel().rsQueryResults);
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

// The header click just remembers the column in lSortColumn; the two buttons do the sorting. The
// second half checks when that choice is forgotten.
TEST_F(ResultsWidgets, AHeaderClickChoosesTheColumnThatAscAndDescOrder)
{
    frmKel* w = show(kJoined);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    forms::DataGrid* grid = w->dgrQueryResultsGrid;
    frmKelPresenter& p = w->presenter();

    QTest::mouseClick(w->cmdDesc, Qt::LeftButton);   // before any click: the first column
    EXPECT_EQ(shown(grid, 0), (QStringList{"3", "2", "1"}));

    clickHeader(grid, 2);
    EXPECT_EQ(p.lSortColumn, 2);
    EXPECT_EQ(shown(grid, 0), (QStringList{"3", "2", "1"}));   // the click alone sorts nothing
    QTest::mouseClick(w->cmdDesc, Qt::LeftButton);
    // The name holds a closing bracket, so sorting must cope with a field name that cannot simply
    // be put in brackets.
    EXPECT_EQ(shown(grid, 2), (QStringList{"c", "b", "a"}));
    QTest::mouseClick(w->cmdAsc, Qt::LeftButton);
    EXPECT_EQ(shown(grid, 2), (QStringList{"a", "b", "c"}));

    clickHeader(grid, 1);   // a name with a blank
    QTest::mouseClick(w->cmdAsc, Qt::LeftButton);
    EXPECT_EQ(shown(grid, 1), (QStringList{"apple", "fig", "pear"}));

    clickHeader(grid, 3);   // the second of two columns named ID
    QTest::mouseClick(w->cmdAsc, Qt::LeftButton);
    // Sorting by the name ID alone could take A.ID and would show 30, 10, 20 here. 10, 20, 30
    // proves that the clicked column was used.
    EXPECT_EQ(shown(grid, 3), (QStringList{"10", "20", "30"}));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // Leaving any of the tabs 0 to 3 brings back the first column;
    // leaving the results tab keeps it.
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        clickTab(w->TabKel, 3);
        // The earlier tabs rewrite the statement from the model: stand in
        // for the SQL window again.
        kel().sSelectClause = QStringLiteral("SELECT [A].[ID]");
        w->state().txtSQL.setText(kJoined);
        QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
        // These asserts make sure that the new run left a grid with a column 3 to click.
        ASSERT_EQ(w->TabKel->currentIndex(), 4);
        ASSERT_EQ(grid->model()->columnCount(), 4);
        clickHeader(grid, 3);
        EXPECT_EQ(p.lSortColumn, 3);
        clickTab(w->TabKel, tab);
        EXPECT_EQ(w->TabKel->currentIndex(), tab);
        // Arriving at the tab, after leaving the results, still keeps the choice. The next click
        // leaves that tab and must set it back to 0.
        EXPECT_EQ(p.lSortColumn, 3);
        // Tab 3 cannot be left by clicking itself, so in that round the results tab is the target.
        clickTab(w->TabKel, tab == 3 ? 4 : 3);
        EXPECT_EQ(p.lSortColumn, 0);
    }
}

// "- Split" must be on exactly while there is more than one split. The count goes 1, 2, 3 and back
// to 1, with the button checked along the way.
TEST_F(ResultsWidgets, TheSplitButtonsFollowTheirEnablingSequence)
{
    frmKel* w = show(kJoined);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    forms::DataGrid* grid = w->dgrQueryResultsGrid;
    EXPECT_EQ(w->cmdResAddSplit->text(), "+ Split");
    EXPECT_EQ(w->cmdResDeleteSplit->text(), "- Split");
    EXPECT_TRUE(w->cmdResAddSplit->isEnabled());
    EXPECT_FALSE(w->cmdResDeleteSplit->isEnabled());

    QTest::mouseClick(w->cmdResAddSplit, Qt::LeftButton);
    EXPECT_EQ(grid->splitCount(), 2);
    EXPECT_TRUE(w->cmdResDeleteSplit->isEnabled());
    QTest::mouseClick(w->cmdResAddSplit, Qt::LeftButton);
    EXPECT_EQ(grid->splitCount(), 3);
    QTest::mouseClick(w->cmdResDeleteSplit, Qt::LeftButton);
    EXPECT_EQ(grid->splitCount(), 2);
    EXPECT_TRUE(w->cmdResDeleteSplit->isEnabled());
    QTest::mouseClick(w->cmdResDeleteSplit, Qt::LeftButton);
    EXPECT_EQ(grid->splitCount(), 1);
    EXPECT_FALSE(w->cmdResDeleteSplit->isEnabled());

    // Up to the grid's limit and one more: refused, "- Split" on.
    for (int i = 1; i <= forms::DataGrid::maxSplits; ++i)
        QTest::mouseClick(w->cmdResAddSplit, Qt::LeftButton);
    // The loop starts with one split, so maxSplits - 1 presses reach the limit and the last press
    // is the one too many. It must leave the count as it is.
    EXPECT_EQ(grid->splitCount(), forms::DataGrid::maxSplits);
    EXPECT_TRUE(w->cmdResDeleteSplit->isEnabled());
    EXPECT_EQ(shown(grid, 0).size(), 3);
}

// With the results not shown, the run stays on tab 3 and minimises the window, but the recordset
// is open, so export must be available after the restore.
TEST_F(ResultsWidgets, WithoutShowingResultsTheRunMinimisesTheWindowAndTheRestoreKeepsExportOn)
{
    // Switched off after SetUp turned it on, and before the window is shown.
    kel().bShowQueryResults = false;
    frmKel* w = show(kJoined);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    EXPECT_EQ(w->TabKel->currentIndex(), 3);
    EXPECT_TRUE(w->isMinimized());
    w->showNormal();
    // The restore arrives as a window event, so it has to be processed before the state is read; 0
    // stands for a normal window.
    QApplication::processEvents();
    EXPECT_EQ(w->state().form.windowState(), 0);
    EXPECT_TRUE(w->cmdExcel->isEnabled());   // open with rows
}

// A second run that gets no recordset must leave the first one's rows in the grid and in kel(),
// still sortable and exportable.
TEST_F(ResultsWidgets, AfterARunThatOpensNothingTheButtonsSortTheRowsTheGridShows)
{
    // The two ways to get no recordset: the connection is closed, or the host has asked for none.
    enum Opens { ConnectionLost, NoRecordsetWanted };
    for (Opens c : {ConnectionLost, NoRecordsetWanted}) {
        SCOPED_TRACE(c == ConnectionLost ? "connection lost" : "no recordset wanted");
        frmKel* w = show(kJoined);
        QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
        forms::DataGrid* grid = w->dgrQueryResultsGrid;
        ASSERT_EQ(grid->model()->rowCount(), 3);
        // Holds the first run's recordset, so the later checks compare the object itself and not
        // just equal rows.
        const ado::RecordsetPtr shownRows = grid->recordset();

        if (c == ConnectionLost)
            kel().oActiveConnection->close();
        else
            kel().bCreateQueryRecordset = false;
        clickTab(w->TabKel, 3);
        w->state().txtSQL.setText(kJoined);
        QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
        // A lost connection is reported in one box; a run that wants no recordset is no error and
        // raises none.
        EXPECT_EQ(boxes.boxes.size(), c == ConnectionLost ? 1 : 0);
        ASSERT_EQ(grid->recordset(), shownRows);
        EXPECT_EQ(kel().rsQueryResults, shownRows);

        // Sorting works on the rows already held, so it must succeed in both cases, even with the
        // connection closed.
        clickHeader(grid, 1);
        QTest::mouseClick(w->cmdDesc, Qt::LeftButton);
        EXPECT_EQ(shown(grid, 1), (QStringList{"pear", "fig", "apple"}));
        QTest::mouseClick(w->cmdAsc, Qt::LeftButton);
        EXPECT_EQ(shown(grid, 1), (QStringList{"apple", "fig", "pear"}));
        EXPECT_EQ(boxes.boxes.size(), c == ConnectionLost ? 1 : 0);   // no "object is closed"

        // The export stays on for the rows shown.
        w->resize(w->width() + 20, w->height());
        // The resize is processed here, so the check sees whether handling it leaves the export
        // button on.
        QApplication::processEvents();
        EXPECT_TRUE(w->cmdExcel->isEnabled());

        // Starts the next case from a new window and, through SetUp, from fresh settings. The
        // recorder lives as long as the fixture, so its boxes are cleared by hand for the count to
        // start at 0.
        windowfixture::unloadWindow();
        boxes.boxes.clear();
        SetUp();
    }
}

TEST(ResultsBeyondTheBudget, EndInTheErrorOutcomeForTheHostAndTheWindowGoesOn)
{
    // The eight tables of the sample joined by nothing, one field, no row
    // limit: some 3·10¹² rows, far past any budget.
    ASSERT_NO_FATAL_FAILURE(windowfixture::prepare(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QStringLiteral(TESSERA_SAMPLE_DB),
        QStringLiteral("Orders Desk"),
        {"[Categories]", "[Customers]", "[Employees]", "[Order Details]", "[Orders]", "[Products]", "[Shippers]",
         "[Suppliers]"}));
    // With table and join selection off, the window opens directly on the fields tab, index 2, as
    // checked below.
    KelGlobalDeclarations& k = kel();
    k.bAllowTableSelection = false;
    k.bAllowJoinCreation = false;
    k.bShowQueryResults = true;
    k.bCreateQueryRecordset = true;
    k.bAllowExcelExport = true;
    // 0 sets no row limit, so the memory budget is what has to stop the run.
    k.lMaxRecords = 0;
    MsgBoxRecorder boxes;
    QList<std::pair<qint32, QString>> events;
    // Notes the number and the text that the host gets from each run. The bridge outlives the test
    // while the lambda refers to the local list, so the connection is kept to be cut at the end.
    const QMetaObject::Connection hook = QObject::connect(
        &sharedBridge(), &clsBridge::QueryComplete, &sharedBridge(),
        [&](qint32& n, QString& e, QString&, ado::RecordsetPtr&, ado::RecordsetPtr&, ado::RecordsetPtr&) {
            events.append({n, e});
        });

    frmKel* w = frmKel::instance();
    w->Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_EQ(w->TabKel->currentIndex(), 2);
    ASSERT_GT(w->lstPymFieldFrom->count(), 0);
    QTest::mouseClick(w->lstPymFieldFrom->viewport(), Qt::LeftButton, {},
                      w->lstPymFieldFrom->visualItemRect(w->lstPymFieldFrom->item(0)).center());
    QTest::mouseClick(w->cmdPymFieldRight, Qt::LeftButton);
    clickTab(w->TabKel, 3);
    // The tables stand side by side with commas and without a join, so the result is the product
    // of all their row counts.
    ASSERT_TRUE(w->txtSQL->toPlainText().contains(QLatin1String("[Order Details], [Orders], [Products]")))
        << w->txtSQL->toPlainText().toStdString();

    // 16 << 20 is 16,777,216 bytes, the "16.0 MiB" that the panel must name.
    core::setMemoryBudget(qint64(16) << 20);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    const qint64 ms = clock.elapsed();
    // Set back directly after the click and before the checks, so that an early return cannot
    // carry the small budget into later tests.
    core::setMemoryBudget(0);
    std::printf("the run ended after %lld ms\n", ms);

    forms::RichTextBox* panel = w->txtSQLErrors;
    EXPECT_TRUE(panel->text().startsWith(QLatin1String("SQL Syntax Error :\r\n"))) << panel->text().toStdString();
    EXPECT_TRUE(panel->text().contains(QLatin1String("16.0 MiB"))) << panel->text().toStdString();
    EXPECT_EQ(panel->colorAt(0), 255);
    EXPECT_EQ(w->dgrQueryResultsGrid->recordset(), nullptr);
    EXPECT_FALSE(w->cmdAsc->isEnabled());
    EXPECT_FALSE(w->cmdExcel->isEnabled());
    // The host must hear of the failed run exactly once, with the out-of-memory number and a text
    // that mentions rows.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].first, qint32(ado::err::OutOfMemory));
    EXPECT_TRUE(events[0].second.contains(QLatin1String(" rows"))) << events[0].second.toStdString();
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // The window goes on: it answers, and a run within the budget shows its rows.
    EXPECT_TRUE(w->isVisible());
    QApplication::processEvents();
    // The statement stays the same; the limit of 25 rows is what lets this run end normally.
    k.lMaxRecords = 25;
    clickTab(w->TabKel, 3);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    EXPECT_EQ(panel->text(), "Query Successful ... \r\n25 Records Returned");
    EXPECT_EQ(w->dgrQueryResultsGrid->model()->rowCount(), 25);
    ASSERT_EQ(events.size(), 2);
    // A successful run reports the number 0.
    EXPECT_EQ(events[1].first, 0);
    // Cut before the local event list goes out of scope, as a later run would otherwise write into
    // it.
    QObject::disconnect(hook);
    windowfixture::unloadWindow();
}

} // namespace
