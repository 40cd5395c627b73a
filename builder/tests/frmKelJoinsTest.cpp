// The Build Joins tab, headless: the presenter over SQLite files made here
// and the sample database.
#include "builder/frmKelPresenter.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"
#include "platform/core/MsgBox.h"

#include <functional>

namespace {

// Implements the view without a window. Focus requests are recorded by control name, and one
// chosen name can be made to throw, which is how a test makes the lock and unlock handlers fail
// part way.
class NoWindow : public frmKelView {
public:
    void requestClose() override {}
    void setFocusOn(const QString& controlName) override
    {
        // The throw comes before the append, so a refused name is not recorded as focused.
        if (controlName == refusesFocus)
            throw core::RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
        focus << controlName;
    }
    // Accepted names in the order they came. Nothing in the class clears the list, so a test reads
    // either the whole list after a load or its last entry.
    QStringList focus;
    QString refusesFocus;   // a window that cannot give this control the focus
};

// Orders joins Customers and Items by equal names; Cased differs from Orders
// only in letter case; Loose shares no name; Broken is a view over a dropped
// table, which the catalogue fails on.
const char* const kShop =
    "CREATE TABLE Orders (OrderID INTEGER, CustomerID TEXT, Amount REAL);"
    "CREATE TABLE Customers (CustomerID TEXT, Name TEXT);"
    "CREATE TABLE Items (ItemID INTEGER, OrderID INTEGER, Sku TEXT);"
    "CREATE TABLE Cased (orderid INTEGER, customerid TEXT);"
    "CREATE TABLE Loose (Colour TEXT);"
    "CREATE TABLE [Odd.Names] ([Unit Price] REAL, [a.b] TEXT, \"x]y\" TEXT);"
    "CREATE TABLE Gone (X INTEGER);"
    "CREATE VIEW Broken AS SELECT X FROM Gone;"
    "DROP TABLE Gone;"
    "INSERT INTO Orders VALUES (1, 'C1', 10.0), (2, 'C2', 20.0);"
    "INSERT INTO Customers VALUES ('C1', 'Ann'), ('C2', 'Bo');"
    "INSERT INTO Items VALUES (1, 1, 'S'), (2, 2, 'T');";

// Reads one cell of the current row. Null becomes a visible marker, so an expected row can tell a
// null from-table from one that holds empty text.
QString cell(const ado::RecordsetPtr& rs, const QString& column)
{
    const core::Variant v = rs->value(column);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// Every row of a recordset, its cells joined by "|", null as <null>.
QStringList rowsOf(const ado::RecordsetPtr& rs)
{
    QStringList rows;
    // A missing recordset and one without rows both give an empty list, and moveFirst is not
    // reached in either case.
    if (!rs || rs->recordCount() == 0)
        return rows;
    rs->moveFirst();
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int c = 0; c < rs->fields().count(); ++c)
            cells << cell(rs, rs->field(c).name());
        rows << cells.join(QLatin1Char('|'));
    }
    // The walk uses the recordset's own cursor, so the row that was current before the call is
    // lost. Afterwards the first row is current, which matters to a following cell() call on the
    // same recordset.
    rs->moveFirst();
    return rows;
}

// The same walk as rowsOf for a single named column: values stay in row order, duplicates are
// kept, and the cursor ends on the first row.
QStringList columnOf(const ado::RecordsetPtr& rs, const QString& column)
{
    QStringList values;
    if (!rs || rs->recordCount() == 0)
        return values;
    rs->moveFirst();
    for (; !rs->eof(); rs->moveNext())
        values << cell(rs, column);
    rs->moveFirst();
    return values;
}

// Holds one database, one recording view and one presenter per test. Tests go through open(), then
// pick a pair, lock it, add field pairs and unlock. The helpers mostly use the controls' user
// calls, so the presenter's own handlers do the work. The settings and the join recordsets live in
// the global behind kel(), outside the fixture.
class Joins : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first because the settings below are written into the global it clears.
        // Tests that loop over cases call SetUp again by hand, so it has to work repeatedly within
        // one test.
        resetKel();
        KelGlobalDeclarations& k = kel();
        // The error reports are expected to carry this caption as their title.
        k.sRunTimeControlCaption = QStringLiteral("Shop");
        k.bAllowTableSelection = true;
        k.bAllowJoinCreation = true;
        k.bAllowFieldSelection = true;
        k.bAllowSaveDeleteQuery = true;
    }
    // The global outlives the fixture, so without this reset one test's tables and joins would
    // reach the next test.
    void TearDown() override { resetKel(); }

    // Loads the window on the tables (in this order), selects them all and
    // turns to the Build Joins tab.
    frmKelPresenter& open(const QStringList& tables, const QString& connection = {})
    {
        // Tables must be named as the lists show them, in square brackets. The reference returned
        // belongs to p and ends when p is reset or replaced.
        load(tables, connection);
        frmKelState& s = p->state();
        // The selection list sorts; select in the order given.
        for (const QString& t : tables) {
            // The position is looked up again on each pass, since it is taken from a sorted list
            // that the previous move may have changed.
            s.lstPymTableSelection.userClick(int(s.lstPymTableSelection.items().indexOf(t)));
            s.cmdPymTableRight.userClick();
        }
        // Tab 1 is Build Joins. Reading the tab back catches a change that was turned down.
        s.TabKel.setCurrentTab(1);
        EXPECT_EQ(s.TabKel.currentTab(), 1);
        return *p;
    }
    // Loads the window on the tables.
    void load(const QStringList& tables, const QString& connection = {})
    {
        // Without a connection of its own a test runs on the shop database.
        const QString cs = connection.isEmpty() ? db.connectionString() : connection;
        // The returned text is a failure description, so empty text counts as success here.
        EXPECT_TRUE(OpenDatabaseConnection(cs, 0, 0, QString(), QString()).isEmpty());
        // The table collection is put in place before the presenter loads. A fresh one replaces
        // whatever an earlier load left in the global.
        kel().colTables = std::make_unique<core::Collection>();
        for (const QString& t : tables)
            kel().colTables->add(t, t);
        // The assignment builds the new presenter before it destroys the old one. Tests that load
        // more than once therefore reset p first, so that two presenters do not overlap on the
        // same global and view.
        p = std::make_unique<frmKelPresenter>(window);
        EXPECT_TRUE(p->Load());
    }
    frmKelState& s() { return p->state(); }
    // Combo 0 is the from-table and combo 1 the to-table. Choosing the from-table fills the
    // to-list, so 0 has to be picked before 1. A failed assertion leaves only this helper; the
    // calling test runs on.
    void pick(int combo, const QString& table)
    {
        forms::ComboBoxState& c = s().cmbJoinTables[combo];
        const int i = int(c.items().indexOf(table));
        ASSERT_GE(i, 0) << table.toStdString() << " not offered";
        c.userPick(i);
    }
    // Needs an unlocked tab and leaves the pair locked, with its field lists filled and a pair of
    // equal names preselected if there is one.
    void lockPair(const QString& from, const QString& to)
    {
        pick(0, from);
        pick(1, to);
        ASSERT_TRUE(s().cmdlockTables.enabled());
        s().cmdlockTables.userClick();
    }
    // Takes full names such as [Orders].[OrderID] and needs a locked pair, because unlocking
    // empties the field lists. A field already joined under this lock has left its list and cannot
    // be picked again.
    void pickFields(const QString& from, const QString& to)
    {
        for (int side = 0; side < 2; ++side) {
            forms::ListBoxState& list = s().lstJoinFields[side];
            const int i = int(list.items().indexOf(side == 0 ? from : to));
            ASSERT_GE(i, 0);
            list.userClick(i);
        }
    }
    // Locks the pair, adds each field pair and unlocks.
    void join(const QString& from, const QString& to, const QList<QPair<QString, QString>>& fields)
    {
        lockPair(from, to);
        for (const auto& f : fields) {
            pickFields(f.first, f.second);
            s().cmdAddJoin.userClick();
        }
        // The same button locks and unlocks, so this second click releases the pair and clears
        // both combos for the next one.
        s().cmdlockTables.userClick();
    }
    // One flag per tab in tab order. Tabs 0 and 1 are table selection and joins; tabs 2 to 4 open
    // only once every selected table is in the chain.
    static QList<bool> tabsEnabled(const frmKelState& st)
    {
        QList<bool> on;
        for (int i = 0; i < 5; ++i)
            on << st.TabKel.tabEnabled(i);
        return on;
    }

    SqliteFile db{kShop};
    NoWindow window;
    MsgBoxRecorder boxes;
    RecordingUiServices ui;
    // Declared last and so destroyed first, while the view it was given and the message recorder
    // still exist.
    std::unique_ptr<frmKelPresenter> p;
};

TEST_F(Joins, TheTabOpensUnlockedAlsoAfterTheLoadsFirstUnlockWithoutRecordsets)
{
    // The state is fetched inside the lambda because the presenter is replaced between the two
    // calls; a reference taken outside would be left dangling.
    const auto unlocked = [this](const char* when) {
        SCOPED_TRACE(when);
        const frmKelState& st = s();
        EXPECT_TRUE(boxes.boxes.isEmpty());
        // The button's tag carries the lock state as text: "0" for unlocked, "1" for locked.
        EXPECT_EQ(st.cmdlockTables.tag(), "0");
        EXPECT_EQ(st.cmdlockTables.picture(), "unlock");
        EXPECT_EQ(st.cmdlockTables.toolTip(), "Lock Tables");
        EXPECT_FALSE(st.cmdlockTables.enabled());
        EXPECT_TRUE(st.cmbJoinTables[0].enabled());
        EXPECT_FALSE(st.cmbJoinTables[1].enabled());
        EXPECT_FALSE(st.cmbJoinType.enabled());
        EXPECT_FALSE(st.cmdAddJoin.enabled());
        EXPECT_FALSE(st.cmdResetJoins.enabled());
    };
    // The load unlocks before the join recordsets exist.
    load({"[Orders]", "[Customers]", "[Items]"});
    unlocked("after the load");
    // The whole list is compared, so the load may ask for the focus exactly once.
    EXPECT_EQ(window.focus, QStringList{"cmbJoinTables(0)"});
    // Ends the first presenter before open() builds the second on the same view.
    p.reset();

    open({"[Orders]", "[Customers]", "[Items]"});
    unlocked("on the tab");
    const frmKelState& st = s();
    EXPECT_EQ(st.cmbJoinTables[0].items(), (QStringList{"[Orders]", "[Customers]", "[Items]"}));
    // The label colour follows the lock: this value while unlocked, 0xE0E0E0 while a pair is
    // locked.
    EXPECT_EQ(st.lblJoinTableFrom.foreColor(), 0xFFFFFFu);
    // The grid is bound to the shared recordset itself, so rows added there need no copying into
    // the grid.
    EXPECT_EQ(st.dgrJoins.dataSource(), kel().rsJoins);
    EXPECT_EQ(st.dgrJoins.columnWidth(0), 1500);
}

TEST_F(Joins, ChoosingLockingAndUnlockingSetTheControls)
{
    open({"[Orders]", "[Customers]", "[Items]"});
    const frmKelState& st = s();
    // One expected picture of the tab. The rows below are filled by position, so a change in the
    // order of these members silently changes what they mean.
    struct State {
        const char* what;
        bool fromOn, toOn, lockOn, typeOn, addOn;
        const char* tag;
        const char* picture;
        const char* tip;
        int fields0, fields1;
    };
    const auto check = [&](const State& e) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(st.cmbJoinTables[0].enabled(), e.fromOn);
        EXPECT_EQ(st.cmbJoinTables[1].enabled(), e.toOn);
        EXPECT_EQ(st.cmdlockTables.enabled(), e.lockOn);
        EXPECT_EQ(st.cmbJoinType.enabled(), e.typeOn);
        EXPECT_EQ(st.cmdAddJoin.enabled(), e.addOn);
        EXPECT_EQ(st.cmdlockTables.tag(), e.tag);
        EXPECT_EQ(st.cmdlockTables.picture(), e.picture);
        EXPECT_EQ(st.cmdlockTables.toolTip(), e.tip);
        EXPECT_EQ(st.lstJoinFields[0].listCount(), e.fields0);
        EXPECT_EQ(st.lstJoinFields[1].listCount(), e.fields1);
    };
    pick(0, "[Orders]");
    check({"from chosen", true, true, false, false, false, "0", "unlock", "Lock Tables", 0, 0});
    // Before the first join every table but the from-table is offered.
    EXPECT_EQ(st.cmbJoinTables[1].items(), (QStringList{"[Customers]", "[Items]"}));
    // The presenter keeps the focused control by address, apart from the names it sends to the
    // view; both records are checked in this test.
    EXPECT_EQ(p->focusedControl, &st.cmbJoinTables[1]);
    pick(1, "[Items]");
    check({"to chosen", true, true, true, false, false, "0", "unlock", "Lock Tables", 0, 0});
    EXPECT_EQ(p->focusedControl, &st.cmdlockTables);

    s().cmdlockTables.userClick();
    // Orders and Items share OrderID: preselected, so Add Join is on.
    check({"locked", false, false, true, true, true, "1", "lock", "Unlock Tables", 3, 3});
    EXPECT_EQ(st.lblJoinTableFrom.foreColor(), 0xE0E0E0u);
    EXPECT_EQ(st.lblJoinTableTo.foreColor(), 0xE0E0E0u);
    EXPECT_EQ(st.lstJoinFields[0].items(),
              (QStringList{"[Orders].[OrderID]", "[Orders].[CustomerID]", "[Orders].[Amount]"}));
    EXPECT_EQ(st.cmbJoinType.toolTip(), "[ONLY INCLUDE ROWS] where the Joined Fields from '[Orders]' are [EQUAL] "
                                         "to the Fields from '[Items]'");
    EXPECT_EQ(p->focusedControl, &st.cmdAddJoin);

    // A field list click without a pair disables Add Join and focuses the type.
    s().lstJoinFields[1].setListIndex(-1);
    // The to-list has just lost its selection, so this click on the third field, Amount, leaves
    // only half a pair.
    s().lstJoinFields[0].userClick(2);
    EXPECT_FALSE(st.cmdAddJoin.enabled());
    EXPECT_EQ(st.lstJoinFields[0].toolTip(), "[Orders].[Amount]");
    EXPECT_EQ(p->focusedControl, &st.cmbJoinType);

    s().cmdlockTables.userClick();
    // Unlocking empties both combos. With no from-table chosen, the to-combo and the lock button
    // go off as well.
    check({"unlocked", true, false, false, false, false, "0", "unlock", "Lock Tables", 0, 0});
    EXPECT_EQ(st.cmbJoinTables[0].text(), "");
    EXPECT_EQ(st.cmbJoinTables[1].text(), "");
    EXPECT_EQ(st.lstJoinFields[0].toolTip(), "");
    EXPECT_EQ(st.lblJoinTableFrom.foreColor(), 0xFFFFFFu);
    EXPECT_EQ(p->focusedControl, &st.cmbJoinTables[0]);
    EXPECT_EQ(window.focus.last(), "cmbJoinTables(0)");
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Joins, LockingPreselectsTheFirstPairOfEqualColumnNames)
{
    // Shows that the preselection compares column names exactly, letter case included, and that
    // Add Join is on only when a pair was found.
    open({"[Orders]", "[Customers]", "[Cased]", "[Loose]", "[Items]"});
    struct Case {
        const char* to;
        const char* from0;   // "" for no preselection
        const char* from1;
    };
    // For [Items] the search begins with [Orders].[OrderID], the first from-field, and finds its
    // partner second in the other list, after ItemID.
    const Case cases[] = {
        {"[Customers]", "[Orders].[CustomerID]", "[Customers].[CustomerID]"},
        {"[Items]", "[Orders].[OrderID]", "[Items].[OrderID]"},   // the first in the from-list's order
        {"[Cased]", "", ""},                                      // letter case differs
        {"[Loose]", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        lockPair("[Orders]", QString::fromLatin1(c.to));
        EXPECT_EQ(s().lstJoinFields[0].text(), c.from0);
        EXPECT_EQ(s().lstJoinFields[1].text(), c.from1);
        // An empty expected name stands for no preselection, so the button must then be off.
        EXPECT_EQ(s().cmdAddJoin.enabled(), *c.from0 != '\0');
        // Nothing was added, so the chain stays empty and the next case is still offered every
        // table but [Orders].
        s().cmdlockTables.userClick();
    }
}

// Follows a chain of three tables from the first row to the last, checking the four recordsets,
// the controls and the SQL text after each kind of add: first join, second condition on the same
// pair, and new pair.
TEST_F(Joins, AddJoinWritesTheRowsAndTheBookkeeping)
{
    open({"[Orders]", "[Customers]", "[Items]"});
    KelGlobalDeclarations& k = kel();
    frmKelState& st = s();
    lockPair("[Orders]", "[Customers]");
    st.cmdAddJoin.userClick();   // the preselected CustomerID pair

    // The first row ever names the from-table.
    EXPECT_EQ(rowsOf(k.rsJoins), QStringList{"[Orders]|INNER JOIN|[Customers] ON|[Orders].[CustomerID]|=|"
                                             "[Customers].[CustomerID]"});
    // Each add writes two rows here, one for each side of the pair. They cover the current lock
    // only.
    EXPECT_EQ(rowsOf(p->members().rsJoinPairFields),
              (QStringList{"[Orders]|[Orders].[CustomerID]|False", "[Customers]|[Customers].[CustomerID]|False"}));
    EXPECT_EQ(columnOf(k.rsJoinTablesUsed, "TableName"), (QStringList{"[Orders]", "[Customers]"}));
    // The flag tells whether a table is still free. It turns False when the table enters the
    // chain, so here only [Items] can still be joined.
    EXPECT_EQ(rowsOf(k.rsJoinTable), (QStringList{"[Orders]|False", "[Customers]|False", "[Items]|True"}));
    // The joined fields leave the lists; the pair's join type is fixed.
    EXPECT_EQ(st.lstJoinFields[0].items(), (QStringList{"[Orders].[OrderID]", "[Orders].[Amount]"}));
    EXPECT_EQ(st.lstJoinFields[1].items(), QStringList{"[Customers].[Name]"});
    EXPECT_EQ(st.lstJoinFields[0].listIndex(), -1);
    EXPECT_FALSE(st.cmdAddJoin.enabled());
    EXPECT_FALSE(st.cmbJoinType.enabled());
    EXPECT_EQ(st.cmbJoinType.toolTip(), "");
    EXPECT_TRUE(st.cmdResetJoins.enabled());
    // Counted from 0, column 4 is the comparison: from-table, join, to-table, field, comparison,
    // field.
    EXPECT_TRUE(st.dgrJoins.hasCellButton(4));
    EXPECT_EQ(st.dgrJoins.columnWidth(3), 1800);
    EXPECT_EQ(p->focusedControl, &st.cmdlockTables);
    // [Items] is not in the chain yet, so the later tabs stay closed.
    EXPECT_EQ(tabsEnabled(st), (QList<bool>{true, true, false, false, false}));

    // The same pair again: AND, no from-table, no join.
    pickFields("[Orders].[Amount]", "[Customers].[Name]");
    st.cmdAddJoin.userClick();
    EXPECT_EQ(rowsOf(k.rsJoins).last(), "<null>|<null>|AND|[Orders].[Amount]|=|[Customers].[Name]");
    // Two adds under one lock make 2 x 2 = 4 rows; the unlock below empties the recordset again.
    EXPECT_EQ(p->members().rsJoinPairFields->recordCount(), 4);
    EXPECT_EQ(columnOf(k.rsJoinTablesUsed, "TableName"), (QStringList{"[Orders]", "[Customers]"}));
    st.cmdlockTables.userClick();
    EXPECT_EQ(p->members().rsJoinPairFields->recordCount(), 0);

    // After the first join: from the chain, to the tables not yet in it.
    EXPECT_EQ(st.cmbJoinTables[0].items(), (QStringList{"[Orders]", "[Customers]"}));
    pick(0, "[Customers]");
    EXPECT_EQ(st.cmbJoinTables[1].items(), QStringList{"[Items]"});

    // A new pair, by ">=": its join, no from-table; the last table joined
    // opens the later tabs and leaves nothing to join to.
    pick(0, "[Orders]");
    pick(1, "[Items]");
    // Locking preselects the OrderID pair again, so the add below needs no field picked by hand.
    st.cmdlockTables.userClick();
    st.cmbJoinType.userPick(1);
    EXPECT_EQ(st.cmbJoinType.toolTip(), "Include [ALL RECORDS] from '[Orders]' and [ONLY THOSE RECORDS] from "
                                         "'[Items]' where the Joined Fields are [EQUAL].");
    st.cmdAddJoin.userClick();
    // The combo shows ">=" but the row stores the SQL words. The comparison between the fields is
    // a separate column and is still "=".
    EXPECT_EQ(rowsOf(k.rsJoins).last(), "<null>|LEFT OUTER JOIN|[Items] ON|[Orders].[OrderID]|=|[Items].[OrderID]");
    EXPECT_EQ(columnOf(k.rsJoinTablesUsed, "TableName"), (QStringList{"[Orders]", "[Customers]", "[Items]"}));
    EXPECT_EQ(tabsEnabled(st), (QList<bool>{true, true, true, true, true}));
    // The later pair's row has no from-table: its place stays empty.
    EXPECT_EQ(p->members().sJoinText,
              "(([Orders] INNER JOIN [Customers] ON [Orders].[CustomerID] = [Customers].[CustomerID] AND "
              "[Orders].[Amount] = [Customers].[Name])  LEFT OUTER JOIN [Items] ON [Orders].[OrderID] = "
              "[Items].[OrderID])");
    st.cmdlockTables.userClick();
    pick(0, "[Items]");
    // All three tables are in the chain, so no to-table is left for any from-table.
    EXPECT_TRUE(st.cmbJoinTables[1].items().isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Joins, TheCompareListShowsUnderTheCurrentCellAndRewritesTheJoin)
{
    open({"[Orders]", "[Customers]"});
    frmKelState& st = s();
    // The Compare button on an empty grid offers nothing.
    p->dgrJoins_ButtonClick(4);
    EXPECT_FALSE(st.lstJoinCompare.visible());

    join("[Orders]", "[Customers]", {{"[Orders].[CustomerID]", "[Customers].[CustomerID]"}});
    // Supplies the cell measurements that a real grid would give. The handler must ask for the
    // column whose button was clicked.
    st.dgrJoins.measureCurrentCell = [](int column) {
        EXPECT_EQ(column, 4);
        GridCellPlace c;
        c.gridLeft = 100;
        c.gridTop = 3000;
        c.columnLeft = 6350;
        c.columnWidth = 1000;
        c.rowTop = 255;
        c.rowHeight = 240;
        return c;
    };
    st.dgrJoins.onButtonClick(4);
    EXPECT_TRUE(st.lstJoinCompare.visible());
    // The left edge is the grid's plus the column's: 100 + 6350 = 6450. The top is the grid's plus
    // the row's top and height: 3000 + 255 + 240 = 3495, directly under the cell.
    EXPECT_EQ(st.lstJoinCompare.left(), 6450);
    EXPECT_EQ(st.lstJoinCompare.top(), 3495);
    EXPECT_EQ(st.lstJoinCompare.width(), 1000);
    // A second click on the button closes the list again, and so does moving in the grid, as the
    // next steps show.
    st.dgrJoins.onButtonClick(4);
    EXPECT_FALSE(st.lstJoinCompare.visible());
    st.dgrJoins.onButtonClick(4);
    st.dgrJoins.onMoved();
    EXPECT_FALSE(st.lstJoinCompare.visible());

    st.dgrJoins.onButtonClick(4);
    st.lstJoinCompare.userClick(int(st.lstJoinCompare.items().indexOf(">=")));
    EXPECT_FALSE(st.lstJoinCompare.visible());
    // The choice goes into the current row, the only one here, and the join text is built anew
    // from it.
    EXPECT_EQ(cell(kel().rsJoins, "Compare"), ">=");
    EXPECT_EQ(p->members().sJoinText,
              "([Orders] INNER JOIN [Customers] ON [Orders].[CustomerID] >= [Customers].[CustomerID])");
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Joins, RemoveJoinsAsksWithNoAsDefaultAndClearsEverythingOnYes)
{
    open({"[Orders]", "[Customers]", "[Items]"});
    KelGlobalDeclarations& k = kel();
    frmKelState& st = s();
    join("[Orders]", "[Customers]", {{"[Orders].[CustomerID]", "[Customers].[CustomerID]"}});
    lockPair("[Orders]", "[Items]");
    st.cmbJoinType.userPick(1);
    st.cmdAddJoin.userClick();
    // The later tabs must be open at this point, or finding them closed after the removal would
    // prove nothing.
    ASSERT_EQ(tabsEnabled(st), (QList<bool>{true, true, true, true, true}));
    const QStringList before = rowsOf(k.rsJoins);

    st.cmdResetJoins.userClick();   // the default answer: No
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "Are you sure that you want to remove all Joins ?");
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbYesNo | core::vbDefaultButton2 | core::vbQuestion);
    EXPECT_EQ(boxes.boxes[0].title, "Remove Table Joins");
    // After No nothing may have changed: the rows are the same, the pair is still locked, and its
    // two field rows are still there.
    EXPECT_EQ(rowsOf(k.rsJoins), before);
    EXPECT_EQ(st.cmdlockTables.tag(), "1");
    EXPECT_EQ(p->members().rsJoinPairFields->recordCount(), 2);

    boxes.answer = core::vbYes;
    st.cmdResetJoins.userClick();
    EXPECT_EQ(k.rsJoins->recordCount(), 0);
    EXPECT_EQ(k.rsJoinTablesUsed->recordCount(), 0);
    // Every table is free again, so the from-list further down offers all three and not just a
    // chain.
    EXPECT_EQ(columnOf(k.rsJoinTable, "Visable"), (QStringList{"True", "True", "True"}));
    EXPECT_EQ(p->members().rsJoinPairFields->recordCount(), 0);
    EXPECT_EQ(st.cmdlockTables.tag(), "0");
    EXPECT_EQ(st.cmbJoinType.text(), "=");
    EXPECT_FALSE(st.cmdResetJoins.enabled());
    EXPECT_EQ(p->members().sJoinText, "");
    EXPECT_EQ(tabsEnabled(st), (QList<bool>{true, true, false, false, false}));
    EXPECT_EQ(st.cmbJoinTables[0].items(), (QStringList{"[Orders]", "[Customers]", "[Items]"}));
    // One question for each of the two clicks, and no error report besides.
    EXPECT_EQ(boxes.boxes.size(), 2);
}

// Fails one add at each of five steps in turn and expects no trace of it in the recordsets, the
// text, the tabs or the field lists.
TEST_F(Joins, AFailureOfAddJoinTakesTheClickBack)
{
    for (int failing = 1; failing <= 5; ++failing) {
        SCOPED_TRACE(failing);
        // All passes share one fixture, so the global, the recorded messages and the presenter are
        // set up anew each time.
        resetKel();
        SetUp();
        boxes.boxes.clear();
        open({"[Orders]", "[Customers]", "[Items]"});
        KelGlobalDeclarations& k = kel();
        frmKelState& st = s();
        join("[Orders]", "[Customers]", {{"[Orders].[CustomerID]", "[Customers].[CustomerID]"}});
        lockPair("[Customers]", "[Items]");
        // Customers and Items share no column name, so nothing is preselected and the fields must
        // be picked by hand.
        pickFields("[Customers].[Name]", "[Items].[Sku]");
        // Taken after the lock and just before the failing click, so the comparison below covers
        // that click alone.
        const QStringList joins = rowsOf(k.rsJoins);
        const QStringList chain = columnOf(k.rsJoinTablesUsed, "TableName");
        const QStringList flags = columnOf(k.rsJoinTable, "Visable");
        const QString text = p->members().sJoinText;
        // The presenter calls the hook with a step number while it adds. Throwing at the chosen
        // number leaves the earlier steps done and the later ones undone.
        p->addJoinStepHook = [failing](int step) {
            if (step == failing)
                throw core::RuntimeError(3251, QStringLiteral("Current Recordset does not support updating."));
        };
        st.cmdAddJoin.userClick();
        // Cleared before the retry, which would otherwise fail at the same step.
        p->addJoinStepHook = nullptr;

        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].prompt, "Error : Current Recordset does not support updating.");
        EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
        EXPECT_EQ(boxes.boxes[0].title, st.form.caption());
        EXPECT_EQ(rowsOf(k.rsJoins), joins);
        // Nothing else was added under this lock, so taking the click back leaves no rows for the
        // pair.
        EXPECT_EQ(p->members().rsJoinPairFields->recordCount(), 0);
        EXPECT_EQ(columnOf(k.rsJoinTablesUsed, "TableName"), chain);
        EXPECT_EQ(columnOf(k.rsJoinTable, "Visable"), flags);
        EXPECT_EQ(p->members().sJoinText, text);
        EXPECT_EQ(tabsEnabled(st), (QList<bool>{true, true, false, false, false}));
        EXPECT_TRUE(st.lstJoinFields[0].items().contains("[Customers].[Name]"));
        EXPECT_TRUE(st.lstJoinFields[1].items().contains("[Items].[Sku]"));
        EXPECT_EQ(st.dgrJoins.dataSource(), k.rsJoins);

        // The same pair then goes in whole.
        st.cmdAddJoin.userClick();
        // One row from the earlier join and one from the retry. A leftover of the failed click
        // would show up as a third.
        EXPECT_EQ(k.rsJoins->recordCount(), 2);
        EXPECT_EQ(tabsEnabled(st), (QList<bool>{true, true, true, true, true}));
        p.reset();
    }
}

TEST_F(Joins, AHandlerStartedByTheEndUserReportsItsFailure)
{
    const QString closed = QStringLiteral("Error : Operation is not allowed when the object is closed.");
    const QString invalid = QStringLiteral("Error : Invalid procedure call or argument");
    struct Case {
        const char* handler;
        std::function<void()> fail;   // after one join, the pair [Orders] and [Items] picked
        QString report;
    };
    // The lambdas capture the fixture and not a presenter, so each acts on the one opened for its
    // own pass.
    const Case cases[] = {
        {"lock",
         [this] {
             window.refusesFocus = QStringLiteral("lstJoinFields(0)");
             s().cmdlockTables.userClick();
         },
         invalid},
        {"unlock",
         [this] {
             // The first click must lock successfully, so the refusal is set only between the two
             // clicks.
             s().cmdlockTables.userClick();
             window.refusesFocus = QStringLiteral("cmbJoinTables(0)");
             s().cmdlockTables.userClick();
         },
         invalid},
        {"Remove Joins",
         [this] {
             // Closing the recordset behind the handler makes its next use of it fail after the
             // question was answered with Yes.
             kel().rsJoinTable->close();
             boxes.answer = core::vbYes;
             s().cmdResetJoins.userClick();
             // The question is recorded like any other box; with it gone only the error report is
             // left to compare.
             boxes.boxes.removeFirst();   // its question
         },
         closed},
        {"compare list",
         [this] {
             kel().rsJoins->close();
             s().lstJoinCompare.userClick(int(s().lstJoinCompare.items().indexOf(">=")));
         },
         closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        resetKel();
        SetUp();
        boxes.boxes.clear();
        // The Remove Joins case leaves Yes as the answer, which must not carry over to the next
        // pass.
        boxes.answer = 0;
        // Must come before open(), because the load itself puts the focus on cmbJoinTables(0), a
        // name the unlock case refuses.
        window.refusesFocus.clear();
        open({"[Orders]", "[Customers]", "[Items]"});
        join("[Orders]", "[Customers]", {{"[Orders].[CustomerID]", "[Customers].[CustomerID]"}});
        pick(0, "[Orders]");
        pick(1, "[Items]");
        ASSERT_TRUE(boxes.boxes.isEmpty());
        c.fail();
        QStringList reports;
        for (const core::MsgBoxRequest& b : boxes.boxes) {
            reports << b.prompt;
            EXPECT_EQ(b.buttons, core::vbCritical | core::vbOKOnly);
            EXPECT_EQ(b.title, "Shop");
        }
        EXPECT_EQ(reports, QStringList{c.report});
        // Leaving the tab runs the same unlock quietly.
        s().TabKel.setCurrentTab(0);
        // The cause of the failure is still in place while the tab is left, yet no second message
        // may appear.
        EXPECT_EQ(boxes.boxes.size(), 1);
        p.reset();
    }
}

TEST_F(Joins, TheJoinTypesFollowTheProviderAndJoinRowsKeepTheirText)
{
    struct Case {
        const char* provider;
        QStringList types;
    };
    // "=" stands for an inner join, ">=" for a left outer join and "<>" for a full outer join,
    // which only the first provider here offers.
    const Case cases[] = {{"SQL Server", {"=", ">=", "<>"}}, {"MS Access", {"=", ">="}}, {"MS Excel", {"=", ">="}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        resetKel();
        SetUp();
        open({"[Orders]", "[Customers]"});
        kel().sDatabaseProvider = QString::fromLatin1(c.provider);
        // Changing the provider in the global does not refill the list by itself, so the fill is
        // called directly.
        p->FillJoinTypeList();
        EXPECT_EQ(s().cmbJoinType.items(), c.types);
        if (c.types.size() == 3) {
            lockPair("[Orders]", "[Customers]");
            s().cmbJoinType.userPick(2);
            EXPECT_EQ(s().cmbJoinType.toolTip(),
                      "Include [ALL RECORDS] from '[Orders]' and [ALL RECORDS] from '[Customers]'");
            s().cmdAddJoin.userClick();
            EXPECT_EQ(cell(kel().rsJoins, "Join"), "FULL OUTER JOIN");
            s().cmdlockTables.userClick();
            // Selects "<>" again, so that the refill below removes the very item that is chosen
            // and the combo has to fall back to "=".
            s().cmbJoinType.userPick(2);
            // Reconnected to another kind of source: "<>" goes, the row stays.
            kel().sDatabaseProvider = QStringLiteral("MS Access");
            p->FillJoinTypeList();
            EXPECT_EQ(s().cmbJoinType.items(), (QStringList{"=", ">="}));
            EXPECT_EQ(s().cmbJoinType.text(), "=");
            EXPECT_EQ(cell(kel().rsJoins, "Join"), "FULL OUTER JOIN");
        }
        p.reset();
    }
}

TEST_F(Joins, MovingATableBackClearsTheChain)
{
    open({"[Orders]", "[Customers]"});
    KelGlobalDeclarations& k = kel();
    join("[Orders]", "[Customers]", {{"[Orders].[CustomerID]", "[Customers].[CustomerID]"}});
    s().TabKel.setCurrentTab(0);
    // Index 1 is the second of the two selected tables; moving it back takes away a table the join
    // depends on.
    s().lstPymTableTo.userClick(1);
    s().cmdPymTableLeft.userClick();
    EXPECT_EQ(k.rsJoins->recordCount(), 0);
    EXPECT_EQ(k.rsJoinTablesUsed->recordCount(), 0);
    // Both tables still have their rows here and are marked as free again.
    EXPECT_EQ(columnOf(k.rsJoinTable, "Visable"), (QStringList{"True", "True"}));
    EXPECT_EQ(p->members().sJoinText, "");
    EXPECT_FALSE(s().cmdResetJoins.enabled());
    EXPECT_EQ(s().cmbJoinType.text(), "=");
}

TEST_F(Joins, TypedTextIsNotKept)
{
    open({"[Orders]", "[Customers]"});
    frmKelState& st = s();
    pick(0, "[Orders]");
    pick(1, "[Customers]");
    ASSERT_TRUE(st.cmdlockTables.enabled());
    // Text that matches no item is dropped. This leaves no to-table, so the lock button goes off
    // too.
    st.cmbJoinTables[1].userSetText("[Nowhere]");
    EXPECT_EQ(st.cmbJoinTables[1].text(), "");
    EXPECT_FALSE(st.cmdlockTables.enabled());
    st.cmbJoinType.userSetText(">>");
    // The join type falls back to "=" and not to blank, so a join always has a type.
    EXPECT_EQ(st.cmbJoinType.text(), "=");
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Joins, AwkwardNamesAndUnreadableTablesGiveTheirOutcomeOrAMessage)
{
    open({"[Orders]", "[Odd.Names]", "[Loose]"});
    frmKelState& st = s();
    lockPair("[Orders]", "[Odd.Names]");
    // Columns whose names hold a space, a point or a closing bracket are all listed.
    EXPECT_EQ(st.lstJoinFields[1].listCount(), 3);
    // No column name is shared, so neither side is preselected and the pair is clicked by hand
    // below.
    EXPECT_EQ(st.lstJoinFields[0].listIndex(), -1);
    st.lstJoinFields[0].userClick(0);
    st.lstJoinFields[1].userClick(0);
    st.cmdAddJoin.userClick();
    EXPECT_EQ(kel().rsJoins->recordCount(), 1);
    st.cmdlockTables.userClick();
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // A table the catalogue fails on once the tab is open: one message, an
    // empty list.
    makeDatabase(db.path(), "DROP TABLE Loose; CREATE TABLE Gone2 (X INTEGER);"
                            "CREATE VIEW Loose AS SELECT X FROM Gone2; DROP TABLE Gone2;");
    lockPair("[Orders]", "[Loose]");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[0].title, "Shop");
    EXPECT_EQ(st.lstJoinFields[1].listCount(), 0);
    // The failed read empties only the field list; the lock itself holds, so the user can unlock
    // and choose another table.
    EXPECT_EQ(st.cmdlockTables.tag(), "1");
}

TEST_F(Joins, PreselectionCutsTheColumnAtTheTableBoundary)
{
    // Tables whose names hold points: the column part is what follows "].[".
    SqliteFile dotted{"CREATE TABLE [Q1.2001] (Id INTEGER, Amount REAL);"
                      "CREATE TABLE [Q2.2001] (Amount REAL, Other TEXT);"};
    // Amount is second in one table and first in the other, so the pair can only be found by name,
    // not by position.
    open({"[Q1.2001]", "[Q2.2001]"}, dotted.connectionString());
    lockPair("[Q1.2001]", "[Q2.2001]");
    EXPECT_EQ(s().lstJoinFields[0].text(), "[Q1.2001].[Amount]");
    EXPECT_EQ(s().lstJoinFields[1].text(), "[Q2.2001].[Amount]");
}

// Runs a long chain in which each table is joined to the one before it, T0 to T1 up to T38 to T39.
TEST_F(Joins, AChainOfFortyTables)
{
    std::string sql;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        sql += "CREATE TABLE T" + std::to_string(i) + " (Id INTEGER, Next INTEGER);";
        names << QStringLiteral("[T%1]").arg(i);
    }
    SqliteFile many{sql.c_str()};
    open(names, many.connectionString());
    for (int i = 1; i < 40; ++i)
        join(names[i - 1], names[i], {{names[i - 1] + ".[Id]", names[i] + ".[Id]"}});
    // Forty tables need 39 joins, each with a single row.
    EXPECT_EQ(kel().rsJoins->recordCount(), 39);
    EXPECT_EQ(columnOf(kel().rsJoinTablesUsed, "TableName"), names);
    EXPECT_EQ(tabsEnabled(s()), (QList<bool>{true, true, true, true, true}));
    // Each join opens one parenthesis at the front of the text, so 39 of them stand in a row.
    EXPECT_TRUE(p->members().sJoinText.startsWith(QString(39, QLatin1Char('('))));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Joins, TheSampleDatabaseJoinsOrdersToCustomers)
{
    // The path comes from a macro set by the build, so the test needs no working directory of its
    // own.
    const QString sample = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                           QString::fromUtf8(TESSERA_SAMPLE_DB);
    open({"[Orders]", "[Customers]"}, sample);
    lockPair("[Orders]", "[Customers]");
    EXPECT_EQ(s().lstJoinFields[1].text(), "[Customers].[CustomerID]");
    s().cmdAddJoin.userClick();
    // The two selected tables are both joined, so a single add is enough to open the later tabs.
    EXPECT_EQ(tabsEnabled(s()), (QList<bool>{true, true, true, true, true}));
}

} // namespace
