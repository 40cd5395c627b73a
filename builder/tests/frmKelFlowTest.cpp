// The builder window's life cycle, tab flow and table and field selection,
// headless: the presenter over real SQLite files.
#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "builder/tests/OddNames.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsBridge.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"

namespace {

// Drives the builder window's presenter without a real window and checks what a user would see.
// The tests put their settings and table names into the shared kel() state, load a presenter and
// click through its control states. They then compare the controls, kel()'s collections and
// statement, and the message boxes recorded on the way. Load() reads kel(), so settings and table
// names must be in place before it runs. Column fetches need connect() first, since a fetch
// without a connection ends in a message box.
const QString kLineBreak = QStringLiteral("\r\n");

// Orders and Customers, a table whose name has a blank and an apostrophe,
// and a view over a dropped table, which the catalogue fails on.
const char* const kShop =
    "CREATE TABLE Orders (OrderID INTEGER, CustomerID TEXT, Amount REAL);"
    "CREATE TABLE Customers (CustomerID TEXT, Name TEXT);"
    "CREATE TABLE [Bob's Items] (Id INTEGER, [Unit Price] REAL);"
    "CREATE TABLE Gone (X INTEGER);"
    "CREATE VIEW Broken AS SELECT X FROM Gone;"
    "DROP TABLE Gone;";

// Googletest builds a fresh fixture for each test, so the database file, the window and the
// recorded boxes never carry over. The state behind kel() lives outside the fixture and would
// carry over, which is why it is reset by hand on both sides of a test.
class Flow : public ::testing::Test {
protected:
    // Starts from the permissive case, with joins, saving, grouping, ordering and calculated
    // fields allowed. A test that needs a restriction switches its flag off before load(). The
    // caption "Shop" is what the message box titles are compared with later.
    void SetUp() override
    {
        // Must come first: a reset after the assignments would discard them.
        resetKel();
        KelGlobalDeclarations& k = kel();
        k.sRunTimeControlCaption = QStringLiteral("Shop");
        k.bAllowTableSelection = true;
        k.bAllowJoinCreation = true;
        k.bAllowFieldSelection = true;
        k.bShowQueryResults = true;
        k.bAllowSaveDeleteQuery = true;
        k.bAllowGroupByOption = true;
        k.bAllowOrderByOption = true;
        k.bAllowCalcFieldOption = true;
    }
    // Runs after the test's local presenter is gone but before the fixture's members are
    // destroyed, so db and window still exist while kel() is reset.
    void TearDown() override { resetKel(); }

    // An empty string from OpenDatabaseConnection() counts as success. The ASSERT leaves only this
    // helper when it fails: the test is marked as failed but carries on without a connection.
    void connect()
    {
        ASSERT_TRUE(OpenDatabaseConnection(db.connectionString(), 0, 0, QString(), QString()).isEmpty());
    }
    // Replaces the whole collection, so names from an earlier call do not mix in. An empty list
    // still leaves a collection in place, which differs from having none. Names are passed with
    // their brackets, and nothing here checks that such a table exists.
    void tables(const QStringList& names)
    {
        kel().colTables = std::make_unique<core::Collection>();
        for (const QString& n : names)
            kel().colTables->add(n, n);
    }
    // Uses EXPECT rather than ASSERT because the function returns a value, which a fatal assertion
    // does not allow. A failed load is therefore recorded, and the caller still gets a presenter
    // to work with.
    std::unique_ptr<frmKelPresenter> load()
    {
        auto p = std::make_unique<frmKelPresenter>(window);
        EXPECT_TRUE(p->Load());
        return p;
    }
    // Gives an empty list both for a missing collection and for one without entries. A test that
    // must tell the two apart has to look at kel().colQueryFields itself, as the unload check
    // does.
    static QStringList fields()
    {
        return kel().colQueryFields ? kel().colQueryFields->toStringList() : QStringList();
    }
    // The position in the result is the tab index: 0 is the table tab, 1 the join tab, 2 the field
    // tab. {true, false, true, true, true} therefore means that just the join tab is closed.
    static QList<bool> tabsEnabled(const frmKelPresenter& p)
    {
        QList<bool> on;
        for (int i = 0; i < 5; ++i)
            on << p.state().TabKel.tabEnabled(i);
        return on;
    }

    // Declared first, so it is destroyed last and the database file outlasts the other fixture
    // members.
    SqliteFile db{kShop};
    NoWindow window;
    MsgBoxRecorder boxes;
    RecordingUiServices ui;
};

TEST_F(Flow, TheRunAndViewButtonsAndTheJoinTypesFollowTheProvider)
{
    struct Case {
        const char* provider;
        bool allowView;
        int runWidth;
        bool viewShown;
        QStringList joinTypes;
    };
    const QStringList two = {"=", ">="};
    const QStringList three = {"=", ">=", "<>"};
    // The narrow Run button, 855, goes together with a visible View button, and that takes both
    // SQL Server and the permission. Otherwise Run is 1245 wide. The "<>" join depends on the
    // provider alone: SQL Server without the permission still offers three types. An empty
    // provider name behaves like Access.
    const Case cases[] = {
        {"SQL Server", true, 855, true, three},  {"SQL Server", false, 1245, false, three},
        {"MS Access", true, 1245, false, two},   {"MS Excel", true, 1245, false, two},
        {"", true, 1245, false, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + (c.allowView ? " view" : " no view"));
        kel().sDatabaseProvider = QString::fromLatin1(c.provider);
        kel().bAllowCreateView = c.allowView;
        // A new presenter for each case, because the provider and the permission take effect
        // during Load().
        auto p = load();
        EXPECT_EQ(p->state().cmdRunQuery.width(), c.runWidth);
        EXPECT_EQ(p->state().cmdCreateView.visible(), c.viewShown);
        EXPECT_EQ(p->state().cmbJoinType.items(), c.joinTypes);
        EXPECT_EQ(p->state().cmbJoinType.text(), "=");
        p->FillJoinTypeList();   // again: nothing repeated
        EXPECT_EQ(p->state().cmbJoinType.items(), c.joinTypes);
    }
}

TEST_F(Flow, TheLoadCaptionsByTagAndSetsTooltipsColoursAndSettings)
{
    kel().bAllowSaveDeleteQuery = false;
    // Reset has its own permission. With saving and deleting forbidden and reset allowed, the
    // checks below show that Save and Delete go off while Reset stays on.
    kel().bAllowSQLReset = true;
    kel().bAllowExcelExport = false;
    kel().lLabelBackColor = 0x00FF00;
    kel().lLabelForeColor = 0x0000FF;
    auto p = load();
    const frmKelState& s = p->state();
    // Pairs a control with the caption expected after the load. The pointers lead into the
    // presenter's own state, so p has to live as long as this list.
    const QList<QPair<const forms::CaptionedState*, QString>> captions = {
        {&s.lblTableFrom, "Available Tables"}, {&s.lblTableTo, "Selected Tables"},
        {&s.fraFields, "Select the Fields you wish to include in your output"},
        {&s.lblFieldFrom, "Available Fields"}, {&s.lblFieldTo, "Output Fields"}, {&s.lblBuildQuery, "Options"},
        {&s.fraQueryOptions, "Criteria"}, {&s.fraOpenSave, "Query"}, {&s.fraExecute, "Execute"},
        {&s.lblSelField, "Query Fields"}, {&s.Label2, "Operators"}, {&s.cmdSQLView, "SQL Window"},
        {&s.cmdSplit, "+ Split"}, {&s.cmdResAddSplit, "+ Split"}, {&s.cmdDeleteSplit, "- Split"},
        {&s.cmdResDeleteSplit, "- Split"}, {&s.lblQueryResults, "Query Results"},
        {&s.fraQueryResults, "Sort / Split Results"}, {&s.fraExcel, "Export to :"}, {&s.cmdSaveQuery, "&Save "},
        {&s.cmdDeleteQuery, "&Delete"}, {&s.cmdResetSQL, "&Reset"},
        // Kept: option buttons, Tags outside the range, words.
        {&s.optQuery[0], "&Where"}, {&s.fraBuildQuery, "&Where"}, {&s.lblValue1, "Value"},
        {&s.lblJoinTableFrom, "Join From Table"},
        {&s.fraTableText, "Select the Tables you wish to include in your Query"},
    };
    for (const auto& [control, caption] : captions)
        EXPECT_EQ(control->caption(), caption) << control->name().toStdString();
    EXPECT_EQ(s.cmdCommit.toolTip(), "Add Criteria");
    EXPECT_EQ(s.cmdEditWhere.toolTip(), "Edit Where / Having values");
    EXPECT_EQ(s.cmdCalcField.toolTip(), "Create a Calculated Field");
    EXPECT_FALSE(s.cmdSaveQuery.enabled());
    EXPECT_FALSE(s.cmdDeleteQuery.enabled());
    EXPECT_TRUE(s.cmdResetSQL.enabled());
    EXPECT_FALSE(s.fraExcel.visible());
    EXPECT_EQ(s.lblTableFrom.backColor(), 0x00FF00u);
    EXPECT_EQ(s.chkDistinct.foreColor(), 0x0000FFu);
    // The label colour does not reach every label: this one is left without a back colour although
    // lblLabelBackColor is set.
    EXPECT_FALSE(s.lblJoinType.backColor());
    EXPECT_EQ(s.stbOrv.text(), "Ready ..");
}

TEST_F(Flow, PickingTablesStartsOnTheTableTabWithTheLaterTabsClosed)
{
    connect();
    tables({"[Orders]", "[Customers]", "[Bob's Items]"});
    auto p = load();
    const frmKelState& s = p->state();
    EXPECT_EQ(s.TabKel.currentTab(), 0);
    // No table has been moved over yet, so there is nothing to join, to pick fields from or to
    // run.
    EXPECT_EQ(tabsEnabled(*p), (QList<bool>{true, false, false, false, false}));
    EXPECT_FALSE(s.cmdSaveQuery.enabled());
    EXPECT_FALSE(s.fraQueryOptions.enabled());
    // The list sorts its entries: the tables went in as Orders, Customers, Bob's Items. Indexes
    // given to userClick() in these tests count in this sorted order, not in the order of
    // tables().
    EXPECT_EQ(s.lstPymTableSelection.items(), (QStringList{"[Bob's Items]", "[Customers]", "[Orders]"}));
    EXPECT_TRUE(s.cmdPymTableRightAll.enabled());
    // Loading offers the tables but does not fetch their columns. That waits until the table tab
    // is left.
    EXPECT_TRUE(fields().isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Flow, WithoutJoinsTheTableTabOffersOneTableAtATime)
{
    kel().bAllowJoinCreation = false;
    connect();
    tables({"[Orders]", "[Customers]"});
    auto p = load();
    frmKelState& s = p->state();
    EXPECT_FALSE(s.cmdPymTableRightAll.enabled());   // enabled by the list, then taken back
    EXPECT_FALSE(s.TabKel.tabVisible(1));

    // The first table jumps to Select Fields and fetches on the way.
    s.lstPymTableSelection.userClick(1);
    EXPECT_TRUE(s.cmdPymTableRight.enabled());
    s.cmdPymTableRight.userClick();
    EXPECT_EQ(s.TabKel.currentTab(), 2);
    EXPECT_EQ(fields(), (QStringList{"[Orders].[OrderID]", "[Orders].[CustomerID]", "[Orders].[Amount]"}));
    EXPECT_FALSE(s.cmdPymTableRight.enabled());
    EXPECT_FALSE(s.cmdPymTableRightAll.enabled());
    EXPECT_FALSE(s.cmdPymTableLeftAll.enabled());
    EXPECT_EQ(tabsEnabled(*p), (QList<bool>{true, false, true, true, true}));

    // A second table: the message, nothing moves, the tabs are set again.
    s.TabKel.setCurrentTab(0);
    s.lstPymTableSelection.userDoubleClick(0);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("Only 1 Table can be selected at a time.") + kLineBreak
                                         + QStringLiteral("Please de-select selected Table first."));
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbInformation | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[0].title, "Shop");
    EXPECT_EQ(s.lstPymTableTo.items(), QStringList{"[Orders]"});
    // The flag ends up set even though the second table was refused and the selected list did not
    // change.
    EXPECT_TRUE(p->bTablesChanged);
}

TEST_F(Flow, TheTableButtonsMoveAndSetEachOther)
{
    connect();
    // These tables are not in the database. That does no harm here, because the test never leaves
    // the table tab and so no columns are looked up.
    tables({"[A]", "[B]", "[C]"});
    auto p = load();
    frmKelState& s = p->state();
    // The middle one: the next takes its place and stays selected.
    s.lstPymTableSelection.userClick(1);
    s.cmdPymTableRight.userClick();
    EXPECT_EQ(s.lstPymTableSelection.items(), (QStringList{"[A]", "[C]"}));
    EXPECT_EQ(s.lstPymTableSelection.text(), "[C]");
    EXPECT_TRUE(s.cmdPymTableRight.enabled());
    EXPECT_FALSE(s.cmdPymTableLeftAll.enabled());   // "<<" keeps its state
    EXPECT_EQ(tabsEnabled(*p), (QList<bool>{true, false, true, true, true}));
    // The last one: ">" goes off.
    s.cmdPymTableRight.userClick();
    EXPECT_FALSE(s.cmdPymTableRight.enabled());
    EXPECT_EQ(s.lstPymTableTo.items(), (QStringList{"[B]", "[C]"}));
    // With two tables the join tab opens and the tabs after it close. With one table, a few lines
    // up, it was the other way round: no join tab, but the later ones open.
    EXPECT_EQ(tabsEnabled(*p), (QList<bool>{true, true, false, false, false}));
    // Nothing selected: nothing moves.
    s.cmdPymTableRight.userClick();
    EXPECT_EQ(s.lstPymTableSelection.items(), QStringList{"[A]"});
    // Back and forth: held once in between, out again after.
    s.lstPymTableTo.userClick(0);
    s.cmdPymTableLeft.userClick();
    EXPECT_EQ(s.lstPymTableSelection.items(), (QStringList{"[A]", "[B]"}));
    // A table moved back is noted in colRemoveTables. Selecting it again must take the note away,
    // or the table would count as selected and removed at once.
    EXPECT_EQ(p->colRemoveTables->toStringList(), QStringList{"[B]"});
    s.lstPymTableSelection.userDoubleClick(1);
    EXPECT_TRUE(p->colRemoveTables->isEmpty());
    // All of them, in list order.
    s.cmdPymTableRightAll.userClick();
    // The selected list keeps the order of arrival and is not sorted: [C] had stayed, [B] came
    // back next and [A] was moved last. The available list below is sorted again after the way
    // back.
    EXPECT_EQ(s.lstPymTableTo.items(), (QStringList{"[C]", "[B]", "[A]"}));
    EXPECT_FALSE(s.cmdPymTableRightAll.enabled());
    EXPECT_TRUE(s.cmdPymTableLeftAll.enabled());
    s.cmdPymTableLeftAll.userClick();
    EXPECT_EQ(s.lstPymTableSelection.items(), (QStringList{"[A]", "[B]", "[C]"}));
    EXPECT_EQ(p->colRemoveTables->count(), 3);
    EXPECT_EQ(tabsEnabled(*p), (QList<bool>{true, false, false, false, false}));
}

TEST_F(Flow, LeavingTheTableTabFetchesTheColumnsOnceAndBuildsTheStatement)
{
    connect();
    tables({"[Orders]", "[Customers]", "[Bob's Items]"});
    auto p = load();
    frmKelState& s = p->state();
    s.lstPymTableSelection.userClick(0);   // [Bob's Items]
    s.cmdPymTableRight.userClick();
    // Leaving the table tab with changed tables triggers the fetch, which fills the query fields,
    // builds the FROM clause and clears bTablesChanged.
    s.TabKel.userSelect(2);
    EXPECT_FALSE(p->bTablesChanged);
    // Fields are held as [table].[column], so columns of the same name in two tables, such as
    // CustomerID, stay distinct.
    EXPECT_EQ(fields(), (QStringList{"[Bob's Items].[Id]", "[Bob's Items].[Unit Price]"}));
    EXPECT_EQ(s.lstPymFieldFrom.items(), fields());
    EXPECT_TRUE(s.cmdPymFieldRightAll.enabled());
    EXPECT_FALSE(s.cmdPymFieldRight.enabled());
    EXPECT_EQ(kel().sFromClause, "FROM [Bob's Items]");
    EXPECT_TRUE(s.txtSQL.text().contains("FROM [Bob's Items]"));
    EXPECT_TRUE(s.fraQueryOptions.enabled());
    EXPECT_TRUE(s.cmdSaveQuery.enabled());
    // One selected table gives one record in the join table.
    EXPECT_EQ(kel().rsJoinTable->recordCount(), 1);
    EXPECT_EQ(s.dgrJoins.dataSource(), kel().rsJoins);

    // Output fields, then leaving the field tab makes them the output.
    s.lstPymFieldFrom.userDoubleClick(1);
    EXPECT_EQ(s.lstPymFieldTo.items(), QStringList{"[Bob's Items].[Unit Price]"});
    s.TabKel.userSelect(3);
    EXPECT_EQ(kel().colOutputFields->toStringList(), QStringList{"[Bob's Items].[Unit Price]"});
    EXPECT_TRUE(s.txtSQL.text().startsWith("SELECT [Bob's Items].[Unit Price]"));

    // Back to the tables without a change: nothing is fetched.
    kel().colQueryFields->add(QStringLiteral("[marker]"));
    s.TabKel.userSelect(0);
    s.TabKel.userSelect(2);
    EXPECT_TRUE(fields().contains("[marker]"));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Flow, ATableTheCatalogueFailsOnIsReportedOnceAndTheOtherColumnsStay)
{
    connect();
    tables({"[Orders]", "[Broken]"});
    auto p = load();
    frmKelState& s = p->state();
    // Two tables are selected, so the join tab is open and can be chosen. The failed fetch then
    // sends the user back to the table tab and closes the others, but the three columns of
    // [Orders] are kept.
    s.cmdPymTableRightAll.userClick();
    s.TabKel.userSelect(1);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[0].title, "Shop");
    EXPECT_EQ(s.TabKel.currentTab(), 0);
    EXPECT_EQ(fields(), (QStringList{"[Orders].[OrderID]", "[Orders].[CustomerID]", "[Orders].[Amount]"}));
    EXPECT_EQ(tabsEnabled(*p), (QList<bool>{true, false, false, false, false}));
}

TEST_F(Flow, FixedTablesBuildTheFirstStatementAndReportAFailingTableWithoutMoving)
{
    // Without table selection the names in colTables are the query's tables, and Load() itself
    // fetches the columns and builds the statement. The messages are therefore already there when
    // load() returns.
    kel().bAllowTableSelection = false;
    kel().bAllowJoinCreation = false;
    connect();
    tables({"[Orders]", "[Broken]"});
    auto p = load();
    const frmKelState& s = p->state();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "Shop");
    EXPECT_NE(s.TabKel.currentTab(), 0);
    EXPECT_EQ(kel().colTables->toStringList(), (QStringList{"[Orders]", "[Broken]"}));
    // The three columns of [Orders]; the failing view adds none. It still appears in the FROM
    // clause checked next, because that clause follows the table names and not the fetched
    // columns.
    EXPECT_EQ(fields().size(), 3);
    EXPECT_EQ(kel().sFromClause, "FROM [Orders], [Broken]");
    EXPECT_TRUE(s.txtSQL.text().startsWith("SELECT "));
    EXPECT_TRUE(s.fraQueryOptions.enabled());
}

TEST_F(Flow, ASavedQueryStartOpensThroughItsHookAndEnablesTheJoinsForTwoTables)
{
    kel().bOpenQuery = true;
    struct Case {
        const char* name;
        bool opens;
        int tables;
        bool joinsTab;
    };
    for (const Case& c : {Case{"nothing opened", false, 0, false}, Case{"one table", true, 1, false},
                          Case{"two tables", true, 2, true}}) {
        SCOPED_TRACE(c.name);
        // Built by hand instead of through load(), because the hook must be set before Load()
        // calls it.
        frmKelPresenter p(window);
        // Captures the case by reference, which holds because the hook runs inside Load(), within
        // the same round of the loop.
        p.loadSavedQuery = [&c](frmKelPresenter& w) {
            if (!c.opens)
                return;
            w.sQueryPath = QStringLiteral("/tmp/q");
            kel().colTables = std::make_unique<core::Collection>();
            for (int i = 0; i < c.tables; ++i) {
                kel().colTables->add(QStringLiteral("[T%1]").arg(i));
                // The selected list has to be filled as well as the collection, since the tab
                // rules count the entries of this list.
                w.state().lstPymTableTo.addItem(QStringLiteral("[T%1]").arg(i));
            }
            bool enable = true;
            QString mode = QStringLiteral("OpenQuery");
            w.EnableBuilderTabs(enable, mode);   // as the reader does
        };
        ASSERT_TRUE(p.Load());
        // The path set by the hook does not outlast the load.
        EXPECT_TRUE(p.sQueryPath.isEmpty());
        EXPECT_EQ(p.state().cmdRunQuery.enabled(), c.opens);
        if (c.opens) {
            // In "OpenQuery" mode EnableBuilderTabs() keeps the join tab closed whatever the
            // number of tables. An open join tab for two tables therefore comes from what Load()
            // does after the hook.
            EXPECT_EQ(p.state().TabKel.tabEnabled(1), c.joinsTab);
        }
        EXPECT_EQ(p.state().fraQueryOptions.enabled(), c.opens);
    }
}

TEST_F(Flow, AFailureAtAnyLoadStepEndsTheLoadWithOneMessageAndAnEmptyReport)
{
    connect();
    tables({"[Orders]"});
    // The hook is called with the number of the load step and throws at the chosen one. Load()
    // must catch the error, return false and show exactly one box, wherever the failure falls.
    for (int failing = 1; failing <= 13; ++failing) {
        SCOPED_TRACE(failing);
        boxes.boxes.clear();
        // The previous round left this flag true. Without clearing it, the check at the end of the
        // loop would pass even if this load never set it.
        kel().bSkipSavePrompt = false;
        auto p = std::make_unique<frmKelPresenter>(window);
        p->loadStepHook = [failing](int step) {
            if (step == failing)
                throw core::RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
        };
        EXPECT_FALSE(p->Load());
        ASSERT_EQ(boxes.boxes.size(), 1);
        // The message names the control by the caption valid at that moment. A failure at step 8
        // still shows the design caption, one at step 9 already shows "Shop".
        const QString caption = failing > 8 ? QStringLiteral("Shop") : frmKelPresenter::kDesignCaption;
        EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("Internal Error unable to load ") + caption + kLineBreak
                                             + QStringLiteral("Invalid procedure call or argument"));
        EXPECT_EQ(boxes.boxes[0].title, "Internal Control Error");
        EXPECT_TRUE(kel().bSkipSavePrompt);
    }
}

// No connection, no load: the field fetch says why it found nothing, and
// nothing else is shown or made.
TEST_F(Flow, HandlersRunBeforeTheModelExistsEndQuietly)
{
    // Constructed but never loaded, so the handlers run before Load() has created the recordsets.
    frmKelPresenter p(window);
    const frmKelState& s = p.state();
    p.state().lstPymTableSelection.addItem(QStringLiteral("[A]"));
    p.state().lstPymTableSelection.userDoubleClick(0);
    EXPECT_EQ(s.lstPymTableTo.items(), QStringList{"[A]"});
    p.state().lstPymTableTo.userDoubleClick(0);
    p.RetrieveQueryFields();
    p.FillAvailableFieldList();
    // The step from tab 0 to tab 1 leaves the table tab and tries a fetch, which gives the second
    // message. The first came from calling RetrieveQueryFields() directly.
    for (int tab = 0; tab < 5; ++tab)
        p.state().TabKel.setCurrentTab(tab);
    p.Form_Resize();

    // The fetch of the call and the one of leaving the tables tab.
    QStringList titles;
    for (const core::MsgBoxRequest& b : boxes.boxes) {
        titles << b.title;
        EXPECT_TRUE(b.prompt.contains("Provider cannot be found")) << b.prompt.toStdString();
    }
    EXPECT_EQ(titles, (QStringList{"Shop", "Shop"}));
    EXPECT_EQ(s.lstPymTableSelection.items(), QStringList{"[A]"});
    EXPECT_TRUE(s.lstPymTableTo.items().isEmpty());
    EXPECT_TRUE(s.lstPymFieldFrom.items().isEmpty());
    EXPECT_TRUE(s.lstPymFieldTo.items().isEmpty());
    EXPECT_EQ(tabsEnabled(p), (QList<bool>{true, false, false, false, false}));
    EXPECT_TRUE(fields().isEmpty());
    EXPECT_TRUE(kel().sFromClause.isEmpty());
    EXPECT_TRUE(kel().sCurrentSQL.isEmpty());
    EXPECT_FALSE(s.cmdExcel.enabled());
    for (const ado::RecordsetPtr* rs : {&kel().rsJoins, &kel().rsWhere, &kel().rsQueryResults, &kel().rsJoinTable})
        EXPECT_FALSE(*rs);

    // Unloading without a load must not add a message or ask the window to close.
    p.Form_Unload();
    EXPECT_EQ(boxes.boxes.size(), 2);
    EXPECT_FALSE(kel().colQueryFields);
    EXPECT_EQ(window.closeRequests, 0);
}

TEST_F(Flow, TheUnloadUnbindsTheGridsBeforeTheirRecordsetsClose)
{
    auto p = load();
    frmKelState& s = p->state();
    KelGlobalDeclarations& k = kel();
    // No query is run here, so the result recordset is made by hand. It has to be open, or its
    // closing could not be seen.
    k.rsQueryResults = ado::Recordset::create();
    k.rsQueryResults->fields().append(QStringLiteral("A"), ado::adInteger);
    k.rsQueryResults->open();
    s.dgrQueryResults.setDataSource(k.rsQueryResults);
    s.dgrJoins.setDataSource(k.rsJoins);
    QStringList order;
    // Unload empties the pointers in kel(). These copies keep the recordsets alive, so their state
    // can still be read during and after it.
    const ado::RecordsetPtr results = k.rsQueryResults;
    const ado::RecordsetPtr joins = k.rsJoins;
    for (forms::ControlState* grid : std::initializer_list<forms::ControlState*>{&s.dgrQueryResults, &s.dgrSQL, &s.dgrJoins})
        grid->setObserver([&order, grid, results, joins](const forms::StateChange&) {
            order << grid->name() + (results->state() == ado::adStateOpen ? " results open" : " results closed")
                         + (joins->state() == ado::adStateOpen ? ", joins open" : ", joins closed");
        });
    p->Form_Unload();
    EXPECT_EQ(order, (QStringList{"dgrQueryResults results open, joins open", "dgrSQL results open, joins open",
                                  "dgrJoins results open, joins open"}));
    EXPECT_FALSE(k.rsQueryResults);
    EXPECT_EQ(results->state(), ado::adStateClosed);
    EXPECT_FALSE(p->colRemoveTables);
}

TEST_F(Flow, TheResizeDisablesTheExportUnlessTheResultsHaveRows)
{
    auto p = load();
    forms::CommandButtonState& excel = p->state().cmdExcel;
    // Builds an open recordset with the given number of rows; 0 gives one that is open but empty.
    const auto results = [](int rows) {
        auto rs = ado::Recordset::create();
        rs->fields().append(QStringLiteral("A"), ado::adInteger);
        rs->open();
        for (int i = 0; i < rows; ++i) {
            rs->addNew();
            rs->update();
        }
        return rs;
    };
    struct Case {
        const char* name;
        ado::RecordsetPtr rs;
        bool stays;
    };
    // Has a row but is closed, which separates the test for an open recordset from the test for
    // rows.
    auto closed = results(1);
    closed->close();
    for (const Case& c : {Case{"no run", nullptr, false}, Case{"no rows", results(0), false},
                          Case{"closed", closed, false}, Case{"rows", results(2), true}}) {
        SCOPED_TRACE(c.name);
        kel().rsQueryResults = c.rs;
        // Switched on again for each case, since the resize of an earlier case has switched it
        // off. What is checked is whether the resize leaves the button alone.
        excel.setEnabled(true);
        p->Form_Resize();
        EXPECT_EQ(excel.enabled(), c.stays);
    }
}

TEST_F(Flow, TheFieldButtonsFollowTheirRulesAndIgnoreClicksWhileTablesChanged)
{
    auto p = load();
    frmKelState& s = p->state();
    for (const char* f : {"[T].[a]", "[T].[b]", "[T].[c]"})
        s.lstPymFieldFrom.addItem(QString::fromLatin1(f));
    // Index 1 is [b]. The first move selects [c] in its place; the second leaves just [a], with
    // nothing selected, so ">" goes off.
    s.lstPymFieldFrom.userClick(1);
    EXPECT_TRUE(s.cmdPymFieldRight.enabled());
    EXPECT_EQ(s.lstPymFieldFrom.toolTip(), "[T].[b]");
    s.cmdPymFieldRight.userClick();
    EXPECT_EQ(s.lstPymFieldFrom.text(), "[T].[c]");
    s.cmdPymFieldRight.userClick();
    EXPECT_FALSE(s.cmdPymFieldRight.enabled());
    EXPECT_FALSE(s.cmdPymFieldLeftAll.enabled());   // "<<" only when the source empties
    s.cmdPymFieldRightAll.userClick();
    EXPECT_EQ(s.lstPymFieldTo.items(), (QStringList{"[T].[b]", "[T].[c]", "[T].[a]"}));
    EXPECT_TRUE(s.cmdPymFieldLeftAll.enabled());
    EXPECT_FALSE(s.cmdPymFieldRightAll.enabled());

    // While this flag is set, a double click in the field list neither moves the field nor enables
    // "<".
    p->bTablesChanged = true;
    s.lstPymFieldTo.userDoubleClick(0);
    EXPECT_EQ(s.lstPymFieldTo.listCount(), 3);
    EXPECT_FALSE(s.cmdPymFieldLeft.enabled());
    s.cmdPymFieldLeftAll.userClick();   // the buttons work meanwhile
    // The fields come back in the order of the output list. Unlike the table list, this list does
    // not sort.
    EXPECT_EQ(s.lstPymFieldFrom.items(), (QStringList{"[T].[b]", "[T].[c]", "[T].[a]"}));
}

TEST_F(Flow, EachTabLeftDoesItsOwnWorkThenTheCommonTail)
{
    connect();
    tables({"[Orders]", "[Customers]"});
    struct Case {
        int left;
        bool resultsReset;
        bool buildQueryCleared;
    };
    // Leaving Select Tables returns to the SQL window, which empties the picks.
    for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, true, false}, Case{3, false, true},
                          Case{4, false, false}}) {
        SCOPED_TRACE(c.left);
        auto p = load();
        frmKelState& s = p->state();
        // Opened by hand, because with no table selected the later tabs would be closed and could
        // not be reached.
        for (int i = 0; i < 5; ++i)
            s.TabKel.setTabEnabled(i, true);
        // Changing the tab in code also runs the work of leaving a tab. The leftovers below must
        // therefore be planted after this line, or they could be cleared before the step under
        // test.
        s.TabKel.setCurrentTab(c.left);
        // What the later tabs leave behind.
        auto results = ado::Recordset::create();
        s.dgrQueryResults.setDataSource(results);
        p->lSortColumn = 3;
        for (forms::CommandButtonState* b : {&s.cmdAsc, &s.cmdDesc, &s.cmdExcel, &s.cmdFieldValues, &s.cmdCommit})
            b->setEnabled(true);
        s.txtSQLErrors.setText(QStringLiteral("SQL Syntax Error :"));
        s.lstSelectedFields.addItem(QStringLiteral("[Id]"));
        s.lstSelectedFields.setListIndex(0);
        s.lstOperands.setEnabled(true);
        s.lstOperands.setListIndex(0);
        s.cmbAvailableValues1.setEnabled(true);
        s.cmbAvailableValues1.setText(QStringLiteral("10"));
        p->colRemoveTables->add(QStringLiteral("[Gone]"), QStringLiteral("[Gone]"));
        s.cmdSaveQuery.setEnabled(true);

        // Goes to tab 4, except from tab 4 itself, which needs another target to be left at all.
        s.TabKel.userSelect(c.left == 4 ? 3 : 4);
        EXPECT_EQ(s.dgrQueryResults.dataSource() == nullptr, c.resultsReset);
        EXPECT_EQ(s.txtSQLErrors.text().isEmpty(), c.resultsReset);
        EXPECT_EQ(!s.cmdExcel.enabled(), c.resultsReset);
        // Either kind of reset clears the sort column, so it keeps its 3 only when tab 4 is left.
        EXPECT_EQ(p->lSortColumn == 0, c.resultsReset || c.buildQueryCleared);
        EXPECT_EQ(s.lstSelectedFields.listIndex() == -1, c.buildQueryCleared);
        EXPECT_EQ(s.cmbAvailableValues1.text().isEmpty(), c.buildQueryCleared);
        EXPECT_EQ(!s.cmdCommit.enabled(), c.buildQueryCleared);
        // The notes about removed tables are used up when the join tab is left; leaving any other
        // tab keeps them.
        EXPECT_EQ(p->colRemoveTables->isEmpty(), c.left == 1);
        // The tail: no table selected, so Save and the Criteria frame go off.
        EXPECT_FALSE(s.cmdSaveQuery.enabled());
        EXPECT_EQ(s.cmdlockTables.tag(), "0");   // the tail unlocked the pair
        // Zero shows that each busy pointer set during the change was also taken back.
        EXPECT_EQ(forms::BusyPointer::depth(), 0);
    }
}

TEST_F(Flow, TheEnablingProceduresFollowTheirArguments)
{
    auto p = load();
    frmKelState& s = p->state();
    kel().bAllowGroupByOption = false;
    kel().bAllowCalcFieldOption = true;
    qint32 none = 0;
    // The argument is the number of selected tables. Zero closes Save and the Criteria frame,
    // while the group and calculated field controls follow their own permissions whatever the
    // number.
    p->EnableQueryOptions(none);
    EXPECT_FALSE(s.cmdSaveQuery.enabled());
    EXPECT_FALSE(s.fraQueryOptions.enabled());
    EXPECT_FALSE(s.optQuery[1].enabled());
    EXPECT_TRUE(s.optQuery[2].enabled());
    EXPECT_TRUE(s.cmdCalcField.enabled());
    EXPECT_FALSE(s.cmdEditGroup.enabled());
    qint32 two = 2;
    p->EnableQueryOptions(two);
    EXPECT_TRUE(s.cmdSaveQuery.enabled());
    EXPECT_TRUE(s.fraQueryOptions.enabled());

    struct Case {
        const char* mode;
        int selected;
        bool enable;
        QList<bool> tabs;
    };
    // Without a mode, the count decides: none or one opens the field tab and those after it, two
    // opens just the join tab. With enable false, only the table tab stays open. "OpenQuery"
    // ignores the count, so three tables still give the pattern for one.
    for (const Case& c : {Case{"", 0, true, {true, false, true, true, true}},
                          Case{"", 1, true, {true, false, true, true, true}},
                          Case{"", 2, true, {true, true, false, false, false}},
                          Case{"", 2, false, {true, false, false, false, false}},
                          Case{"OpenQuery", 3, true, {true, false, true, true, true}}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.selected));
        // The number of tables is read from this list and is not passed in, so it has to be
        // rebuilt for each case.
        s.lstPymTableTo.clear();
        for (int i = 0; i < c.selected; ++i)
            s.lstPymTableTo.addItem(QStringLiteral("[T%1]").arg(i));
        bool enable = c.enable;
        QString mode = QString::fromLatin1(c.mode);
        p->EnableBuilderTabs(enable, mode);
        EXPECT_EQ(tabsEnabled(*p), c.tabs);
    }
}

TEST_F(Flow, OddTableNamesAreQuotedWholeAndGiveTheirOwnRows)
{
    // Works on a database file of its own instead of the kShop tables. The file is created before
    // playOddNames() receives the connection string that points to it.
    const QString path = db.dirPath(QStringLiteral("odd.db"));
    makeOddNamesDatabase(path);
    playOddNames(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path, path);
}

TEST_F(Flow, NoTablesAtAllMoveNothingAndFetchNothing)
{
    connect();
    // An empty collection, not a missing one: the load succeeds and simply has nothing to offer.
    tables({});
    auto empty = load();
    EXPECT_FALSE(empty->state().cmdPymTableRightAll.enabled());
    empty->state().cmdPymTableRightAll.userClick();
    empty->state().TabKel.userSelect(2);
    EXPECT_TRUE(fields().isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Flow, MovingEveryTableBackFindsNoColumnsAndLeavesTheListsAndStatement)
{
    connect();
    tables({"[Orders]"});
    auto p = load();
    frmKelState& s = p->state();
    s.cmdPymTableRightAll.userClick();
    s.TabKel.userSelect(2);
    const QString statement = s.txtSQL.text();
    // Makes [OrderID] the output field. Leaving the field tab then narrows the SELECT clause, so
    // withOutput differs from the first statement.
    s.lstPymFieldFrom.userDoubleClick(0);
    s.TabKel.setTabEnabled(3, true);
    s.TabKel.userSelect(3);
    const QString withOutput = s.txtSQL.text();
    s.TabKel.userSelect(0);
    s.cmdPymTableLeftAll.userClick();
    // Moving the last table back closed the later tabs. This one is opened by hand so that the
    // table tab can be left and the fetch runs with no table selected.
    s.TabKel.setTabEnabled(3, true);
    s.TabKel.userSelect(3);
    // Nothing found: the fields are empty, the lists and the statement stay.
    EXPECT_TRUE(fields().isEmpty());
    EXPECT_EQ(s.lstPymFieldTo.items(), QStringList{"[Orders].[OrderID]"});
    // [CustomerID] and [Amount] are still listed, as [OrderID] had moved to the output.
    EXPECT_EQ(s.lstPymFieldFrom.listCount(), 2);
    // The return to the SQL window before the fetch rebuilt the statement:
    // with no table selected the SELECT clause is empty, FROM stays.
    EXPECT_EQ(s.txtSQL.text(), QStringLiteral("\r\nFROM [Orders]\r\n"));
    EXPECT_NE(withOutput, statement);
    EXPECT_FALSE(s.cmdSaveQuery.enabled());
    EXPECT_FALSE(s.fraQueryOptions.enabled());
}

TEST_F(Flow, AnOutputFieldOfATableMovedBackLeavesTheOutputList)
{
    connect();
    tables({"[Orders]", "[Customers]"});
    kel().bAllowJoinCreation = true;
    auto p = load();
    frmKelState& s = p->state();
    s.cmdPymTableRightAll.userClick();
    s.TabKel.userSelect(1);
    // With two tables the field tab is closed, so the test opens it without creating a join.
    s.TabKel.setTabEnabled(2, true);
    s.TabKel.userSelect(2);
    s.cmdPymFieldRightAll.userClick();
    s.TabKel.userSelect(0);
    s.lstPymTableTo.userClick(0);   // [Customers]
    s.cmdPymTableLeft.userClick();
    // Leaving the table tab fetches again, now for [Orders] alone. Of the five output fields the
    // two of [Customers] drop out and three remain.
    s.TabKel.userSelect(2);
    EXPECT_EQ(s.lstPymFieldTo.items(),
              (QStringList{"[Orders].[OrderID]", "[Orders].[CustomerID]", "[Orders].[Amount]"}));
    // The three columns of [Orders] are already in the output, so the refill must not offer them a
    // second time.
    EXPECT_TRUE(s.lstPymFieldFrom.items().isEmpty());
    EXPECT_FALSE(s.cmdPymFieldRightAll.enabled());
    EXPECT_FALSE(s.cmdPymFieldLeftAll.enabled());
}

} // namespace
