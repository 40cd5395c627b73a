// The builder window's real widgets, driven with QTest on the offscreen
// platform: the tab control, the table and field lists and their buttons,
// the close box and the exit button, the restore.
#include "builder/frmKel.h"
#include "builder/tests/WindowFixture.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsBridge.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"

#include "platform/forms/RichTextBox.h"
#include "platform/forms/tests/DoubleClick.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {


// The point is in viewport coordinates, so clicks have to be sent to the list's viewport and not
// to the list itself. The row must exist.
QPoint centreOf(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// Reads the widget and not the presenter's state, so comparing the two shows whether they agree.
QStringList itemsOf(QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Clicks the tab bar as a user would instead of setting the index. A disabled tab does not react,
// so the tab must be enabled first.
void clickTab(QTabWidget* tabs, int index)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// Each test sets its flags, calls show() and then works the real controls with the mouse. Results
// are read from the widgets, from the presenter's state and from the globals, which have to agree.
class Widgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside the helper would only return from the helper; the macro makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(windowfixture::prepare(db.connectionString(), QStringLiteral("Shop"), {"[orders]", "[Customers]", "[Products]"}));
        KelGlobalDeclarations& k = kel();
        k.bShowQueryResults = true;
        k.bAllowSaveDeleteQuery = true;
    }
    void TearDown() override { windowfixture::unloadWindow(); }
    frmKel* show()
    {
        frmKel* w = frmKel::instance();
        // The wait makes sure the window is on screen before a test computes click positions from
        // item and tab rectangles.
        w->Show(false);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Each table has two columns, so two selected tables give four fields and all three give six.
    SqliteFile db{"CREATE TABLE orders (Id INTEGER, Amount REAL);"
                  "CREATE TABLE Customers (Id INTEGER, Name TEXT);"
                  "CREATE TABLE Products (Id INTEGER, Title TEXT);"};
    MsgBoxRecorder boxes;
    RecordingUiServices ui;   // file dialogs cancelled unless a test answers them
};

TEST_F(Widgets, TheTablesListSortedAndMoveByButtonsAndDoubleClicks)
{
    frmKel* w = show();
    EXPECT_EQ(w->TabKel->currentIndex(), 0);
    // Sorted without regard to case: by character code the lower-case [orders] would come last.
    EXPECT_EQ(itemsOf(w->lstPymTableSelection), (QStringList{"[Customers]", "[orders]", "[Products]"}));
    EXPECT_FALSE(w->cmdPymTableRight->isEnabled());
    EXPECT_TRUE(w->cmdPymTableRightAll->isEnabled());
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(w->TabKel->isTabEnabled(i)) << i;

    QTest::mouseClick(w->lstPymTableSelection->viewport(), Qt::LeftButton, {}, centreOf(w->lstPymTableSelection, 1));
    EXPECT_EQ(w->lstPymTableSelection->toolTip(), "[orders]");
    EXPECT_TRUE(w->cmdPymTableRight->isEnabled());
    QTest::mouseClick(w->cmdPymTableRight, Qt::LeftButton);
    EXPECT_EQ(itemsOf(w->lstPymTableTo), QStringList{"[orders]"});
    // [Products] has moved up into the row that [orders] left.
    EXPECT_EQ(w->lstPymTableSelection->currentRow(), 1);   // the next one, selected
    EXPECT_TRUE(w->TabKel->isTabEnabled(2));

    doubleClick(w->lstPymTableSelection->viewport(), centreOf(w->lstPymTableSelection, 0));
    EXPECT_EQ(itemsOf(w->lstPymTableTo), (QStringList{"[orders]", "[Customers]"}));
    // A second table without a join opens the joins tab and closes the fields tab again.
    EXPECT_TRUE(w->TabKel->isTabEnabled(1));
    EXPECT_FALSE(w->TabKel->isTabEnabled(2));

    doubleClick(w->lstPymTableTo->viewport(), centreOf(w->lstPymTableTo, 0));
    EXPECT_EQ(itemsOf(w->lstPymTableSelection), (QStringList{"[orders]", "[Products]"}));
    // The state must follow moves made with the mouse, in its items here and in its selected row
    // below.
    EXPECT_EQ(w->state().lstPymTableTo.items(), itemsOf(w->lstPymTableTo));
    EXPECT_EQ(w->state().lstPymTableSelection.listIndex(), w->lstPymTableSelection->currentRow());
}

TEST_F(Widgets, ATabClickDoesTheWorkOfTheTabLeftAndDisablingTheCurrentTabKeepsIt)
{
    frmKel* w = show();
    QTest::mouseClick(w->cmdPymTableRightAll, Qt::LeftButton);
    // All three tables were moved, so sending the third one back leaves two.
    QTest::mouseClick(w->lstPymTableTo->viewport(), Qt::LeftButton, {}, centreOf(w->lstPymTableTo, 2));
    QTest::mouseClick(w->cmdPymTableLeft, Qt::LeftButton);   // two tables: Build Joins opens
    ASSERT_TRUE(w->TabKel->isTabEnabled(1));
    clickTab(w->TabKel, 1);
    EXPECT_EQ(w->TabKel->currentIndex(), 1);
    EXPECT_EQ(kel().colQueryFields->count(), 4);   // fetched on leaving Select Tables
    EXPECT_EQ(w->cmbJoinTables[0]->count(), 2);

    // The tab in use stays when code disables it; the widget agrees.
    bool enable = false;
    QString mode;
    w->presenter().EnableBuilderTabs(enable, mode);
    EXPECT_FALSE(w->TabKel->isTabEnabled(1));
    // A QTabWidget left to itself goes to another enabled tab when its current one is disabled.
    // Index 1 in both the widget and the state shows that this move does not get through.
    EXPECT_EQ(w->TabKel->currentIndex(), 1);
    EXPECT_EQ(w->state().TabKel.currentTab(), 1);

}

TEST_F(Widgets, ATabChangeFromInsideAHandlerRunsThereAndTheWidgetFollows)
{
    // Without joins the first table jumps on: the tab change runs inside
    // the button's handler, and the Select Tables work runs inside it.
    kel().bAllowJoinCreation = false;
    frmKel* w = show();
    QTest::mouseClick(w->lstPymTableSelection->viewport(), Qt::LeftButton, {}, centreOf(w->lstPymTableSelection, 2));
    QTest::mouseClick(w->cmdPymTableRight, Qt::LeftButton);
    EXPECT_EQ(w->TabKel->currentIndex(), 2);
    EXPECT_EQ(w->state().TabKel.currentTab(), 2);
    // These fields are there only if the work of leaving the first tab was done before the
    // button's handler ended.
    EXPECT_EQ(itemsOf(w->lstPymFieldFrom), (QStringList{"[Products].[Id]", "[Products].[Title]"}));
    EXPECT_FALSE(w->cmdPymTableRight->isEnabled());
    EXPECT_TRUE(w->TabKel->isTabEnabled(3));
}

TEST_F(Widgets, WithoutTableSelectionTheFirstTabIsHiddenAtLoadAndAnotherIsCurrent)
{
    kel().bAllowTableSelection = false;
    kel().bAllowJoinCreation = false;
    frmKel* w = show();
    EXPECT_FALSE(w->TabKel->isTabVisible(0));
    EXPECT_FALSE(w->TabKel->isTabVisible(1));
    EXPECT_EQ(w->TabKel->currentIndex(), 2);
    EXPECT_EQ(w->state().TabKel.currentTab(), 2);
    // With no selection to make, all three tables count as chosen: three times two columns.
    EXPECT_EQ(kel().colQueryFields->count(), 6);
    EXPECT_TRUE(w->txtSQL->toPlainText().startsWith("SELECT "));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Widgets, FieldsMoveBetweenTheListsAndTheOutputOrderStays)
{
    frmKel* w = show();
    QTest::mouseClick(w->lstPymTableSelection->viewport(), Qt::LeftButton, {}, centreOf(w->lstPymTableSelection, 1));
    QTest::mouseClick(w->cmdPymTableRight, Qt::LeftButton);
    clickTab(w->TabKel, 2);
    ASSERT_EQ(itemsOf(w->lstPymFieldFrom), (QStringList{"[orders].[Id]", "[orders].[Amount]"}));
    EXPECT_TRUE(w->cmdPymFieldRightAll->isEnabled());
    EXPECT_FALSE(w->cmdPymFieldRight->isEnabled());
    // Amount is moved first and Id follows with the rest, so the output order is the order of
    // moving and not that of the table.
    doubleClick(w->lstPymFieldFrom->viewport(), centreOf(w->lstPymFieldFrom, 1));
    QTest::mouseClick(w->cmdPymFieldRightAll, Qt::LeftButton);
    EXPECT_EQ(itemsOf(w->lstPymFieldTo), (QStringList{"[orders].[Amount]", "[orders].[Id]"}));
    EXPECT_TRUE(w->cmdPymFieldLeftAll->isEnabled());
    clickTab(w->TabKel, 3);
    // The collection is filled when the fields tab is left, hence the click on the next tab before
    // this check.
    EXPECT_EQ(kel().colOutputFields->toStringList(), (QStringList{"[orders].[Amount]", "[orders].[Id]"}));
}

TEST_F(Widgets, CancelAtTheCloseBoxKeepsTheWindowAndTheExitButtonStillAsks)
{
    frmKel* w = show();
    QPointer<frmKel> guard(w);
    boxes.answer = core::vbCancel;
    w->close();
    EXPECT_TRUE(w->isLoaded());
    EXPECT_TRUE(w->isVisible());
    // Yes saves first: its Save dialog is cancelled, nothing is written and
    // the window stays.
    boxes.answer = core::vbYes;
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    // Just one request in all: the earlier Cancel did not reach the Save dialog.
    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].kind, RecordingUiServices::Request::FileDialog);
    EXPECT_EQ(ui.requests[0].file.kind, FileDialogRequest::Save);
    EXPECT_TRUE(w->isLoaded());
    boxes.answer = core::vbNo;
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    // One box for each attempt to close: Cancel, Yes and No. Only the last one ends the window.
    EXPECT_EQ(boxes.boxes.size(), 3);
    EXPECT_FALSE(frmKel::current());
}

TEST_F(Widgets, ARestoreDisablesTheExportWithoutResultRows)
{
    frmKel* w = show();
    // No query has run, so the button is enabled by hand without any result rows behind it.
    w->state().cmdExcel.setEnabled(true);
    // A disabled button is accepted here only while its frame is hidden.
    EXPECT_TRUE(w->cmdExcel->isEnabled() || !w->fraExcel->isVisible());
    w->showMinimized();
    w->setWindowState(Qt::WindowNoState);
    // The change of window state arrives as an event, so the queue is run before the result is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(w->state().cmdExcel.enabled());
    EXPECT_FALSE(w->cmdExcel->isEnabled());
}

} // namespace
