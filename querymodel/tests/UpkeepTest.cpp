/*
 * Checks the upkeep that keeps the model in step when fields come and go. A refresh creates the
 * criteria grid, removes group, order and calculated-field rows whose fields have vanished, and
 * sets the state of the window's controls and field list. A column rebuild replaces the grid with
 * one that fits the current fields and aliases and copies the cells across. The tests store rows
 * first, change the query fields, run one of the two and compare columns, rows and window state.
 * Criteria can be stored only after a first refresh has made the grid.
 */
#include "ModelFixture.h"

using namespace querymodel;

using RefreshQueryModelTest = ModelFixture;
using RebuildWhereColumnsTest = ModelFixture;

namespace {

// Stores a shown group row. Leaving out the alias keeps FieldAlias unwritten, as for a plain
// grouped field.
void addGroupRow(const char* field, const char* groupBy, const char* alias = nullptr)
{
    auto& rs = kel().rsGroupBy;
    rs->addNew();
    rs->setValue("FieldName", field);
    rs->setValue("GroupBy", groupBy);
    if (alias)
        rs->setValue("FieldAlias", alias);
    rs->setValue("OutputYes/No", "YES");
    rs->update();
}

// Writes the calculated field alone, with no entry in the alias table, so the columns tested here
// come from the field's own alias.
void addCalcField(const char* expression, const char* alias)
{
    auto& rs = kel().rsCalcFields;
    rs->addNew();
    rs->setValue("CalcField", expression);
    rs->setValue("Alias", alias);
    rs->setValue("OutputYes/No", "YES");
    rs->update();
}

} // namespace

// Columns come in a fixed order: query fields, then aliases of group rows, then aliases of
// calculated fields, with repeats left out. Here that is three fields, SUMOFA and one Twice, five
// in all, from three calculated fields and two group rows.
TEST_F(RefreshQueryModelTest, FirstCriteriaColumnsFollowTheOneRule)
{
    setQueryFields({"[T].[A]", "[T].[B]", "[U].[C]"});
    addGroupRow("[T].[B]", "[T].[B]");                    // plain: no column
    addGroupRow("[T].[A]", "SUM([T].[A])", "SUMOFA");
    addCalcField("[T].[A]*2", "Twice");
    addCalcField("[T].[A]*3", "Twice");                   // a repeated alias: one column
    addCalcField("[U].[C]", "[U].[C]");                   // an alias equal to a field: one column
    RefreshQueryModel(w);

    const KelGlobalDeclarations& k = kel();
    EXPECT_EQ(columnNames(k.rsWhere),
              QStringList({"[T].[A]", "[T].[B]", "[U].[C]", "SUMOFA", "Twice"}));
    // Every column has to have the same shape, whether it came from a field or an alias.
    for (int i = 0; i < k.rsWhere->fields().count(); ++i) {
        EXPECT_EQ(k.rsWhere->fields().item(i).type(), ado::adVarChar);
        EXPECT_EQ(k.rsWhere->fields().item(i).definedSize(), 550);
        EXPECT_EQ(k.rsWhere->fields().item(i).attributes(), 68);
    }
    EXPECT_EQ(k.rsWhere->state(), ado::adStateOpen);
    // The refresh opens the grid but puts no row in it.
    EXPECT_EQ(k.rsWhere->recordCount(), 0);
}

TEST_F(RefreshQueryModelTest, AColumnThatCannotBeMadeIsPassedOver)
{
    setQueryFields({"[T].[A]"});
    addCalcField("[T].[A]*2", "");        // no name: no column
    addCalcField("[T].[A]*3", "Thrice");
    RefreshQueryModel(w);
    EXPECT_EQ(columnNames(kel().rsWhere), QStringList({"[T].[A]", "Thrice"}));
    // A column that fails must not keep the grid from being opened with the others.
    EXPECT_EQ(kel().rsWhere->state(), ado::adStateOpen);
}

TEST_F(RefreshQueryModelTest, FirstColumnsMatchWhatARebuildGives)
{
    setQueryFields({"[T].[A]"});
    addGroupRow("[T].[A]", "SUM([T].[A])", "SUMOFA");
    addCalcField("[T].[A]+1", "Plus");
    RefreshQueryModel(w);
    // Kept as a copy, since the rebuild puts another recordset in place of this one.
    const QStringList first = columnNames(kel().rsWhere);
    RebuildWhereColumns(w);
    EXPECT_EQ(columnNames(kel().rsWhere), first);
}

TEST_F(RefreshQueryModelTest, PrunesRowsOfVanishedFields)
{
    KelGlobalDeclarations& k = kel();
    // Group rows need exact equality with a query field.
    addGroupRow("[Orders].[Amount]", "SUM([Orders].[Amount])", "SUMOFAmount");
    addGroupRow("[Orders].[Region]", "[Orders].[Region]");
    addGroupRow("[Gone].[X]", "[Gone].[X]");
    // Differs from a query field in letter case alone and is still removed, because the match is
    // exact.
    addGroupRow("[orders].[amount]", "[orders].[amount]");
    // Order rows survive by containment.
    addRow(k.rsOrderBy, {{"FieldName", "SUM([Orders].[Amount])"}, {"OrderBy", "SUM([Orders].[Amount]) ASC"}});
    addRow(k.rsOrderBy, {{"FieldName", "[Gone].[X]"}, {"OrderBy", "[Gone].[X] ASC"}});
    // Calculated fields survive while any field of a table they mention is there.
    addCalcField("[Orders].[Other]*2", "KeepsByTable");
    // No query field belongs to [Gone], so this one goes, while [Orders].[Other]*2 stays: [Other]
    // itself is missing, but [Orders] still has fields.
    addCalcField("[Gone].[X]*2", "Dropped");
    // Set after the rows, so the refresh meets rows that were stored for a wider set of fields.
    setQueryFields({"[Orders].[Amount]", "[Orders].[Region]"});

    RefreshQueryModel(w);

    EXPECT_EQ(column(k.rsGroupBy, "FieldName"), QStringList({"[Orders].[Amount]", "[Orders].[Region]"}));
    // The stored expression is no query field, but it contains [Orders].[Amount], and that is
    // enough for an order row.
    EXPECT_EQ(column(k.rsOrderBy, "FieldName"), QStringList({"SUM([Orders].[Amount])"}));
    EXPECT_EQ(column(k.rsCalcFields, "Alias"), QStringList({"KeepsByTable"}));
}

TEST_F(RefreshQueryModelTest, GroupRowOfACalculatedFieldLivesAsLongAsTheCalculatedField)
{
    KelGlobalDeclarations& k = kel();
    addCalcField("[Sales].[Price]*[Sales].[Qty]", "Total");
    addCalcField("[Gone].[X]+1", "Lost");
    // Written by hand because the helper above always fills GroupBy.
    k.rsGroupBy->addNew();   // a grouped calculated field: GroupBy left unwritten
    k.rsGroupBy->setValue("FieldName", "[Sales].[Price]*[Sales].[Qty]");
    k.rsGroupBy->update();
    addGroupRow("[Sales].[Price]*[Sales].[Qty]", "SUM([Sales].[Price]*[Sales].[Qty])", "SUMOFTotal");
    // Must go in the same refresh as the calculated field Lost, whose table has no query field.
    addGroupRow("[Gone].[X]+1", "[Gone].[X]+1");
    setQueryFields({"[Sales].[Price]", "[Sales].[Qty]"});

    RefreshQueryModel(w);

    EXPECT_EQ(column(k.rsCalcFields, "Alias"), QStringList({"Total"}));
    // Both rows on the Total expression stay, the plain and the aggregated one, although the
    // expression equals no query field. The unwritten GroupBy reads as empty text here.
    EXPECT_EQ(column(k.rsGroupBy, "GroupBy"),
              QStringList({"", "SUM([Sales].[Price]*[Sales].[Qty])"}));

    setQueryFields({"[Other].[Z]"});   // the calculated field's table is gone
    RefreshQueryModel(w);
    // One refresh removes the calculated field and also the group rows that depended on it; they
    // do not linger until the next.
    EXPECT_EQ(k.rsCalcFields->recordCount(), 0);
    EXPECT_EQ(k.rsGroupBy->recordCount(), 0);
}

TEST_F(RefreshQueryModelTest, WithoutQueryFieldsNothingIsPruned)
{
    KelGlobalDeclarations& k = kel();
    addGroupRow("[T].[A]", "[T].[A]");
    addRow(k.rsOrderBy, {{"FieldName", "[T].[A]"}});
    addCalcField("[T].[A]*2", "Twice");
    // An empty field list gives nothing to compare with. Treating it as "every field has vanished"
    // would wipe the user's stored rows.
    setQueryFields({});
    RefreshQueryModel(w);
    EXPECT_EQ(k.rsGroupBy->recordCount(), 1);
    EXPECT_EQ(k.rsOrderBy->recordCount(), 1);
    EXPECT_EQ(k.rsCalcFields->recordCount(), 1);
}

TEST_F(RefreshQueryModelTest, EnablesTheQueryControlsByGridAndFromClause)
{
    // One starting state and the control states expected after a refresh.
    struct EnableCase {
        const char* name;
        bool fromClause;
        bool gridRow;
        bool allowValueSearch;
        bool enabled;           // fraQueryOptions, cmdRunQuery
        bool fieldValues;       // cmdFieldValues afterwards (it starts enabled)
    };
    // Either a FROM clause or a criteria row is enough to enable the controls. The field-values
    // button follows them while value search is allowed; with it off the button keeps its earlier
    // state, so it stays enabled in the second case though the others are disabled.
    const EnableCase cases[] = {
        {"empty grid and no FROM", false, false, true, false, false},
        {"empty grid and no FROM, value search off", false, false, false, false, true},
        {"a FROM clause", true, false, true, true, true},
        {"a criteria row", false, true, true, true, true},
    };
    for (const EnableCase& c : cases) {
        // Each case gets a fresh module and its own window, so nothing carries over from the case
        // before.
        resetKel();
        FakeBuilderWindow win;
        LoadQueryModel(win);
        kel().bAllowTableSelection = true;   // the control's default
        kel().bAllowValueSearch = c.allowValueSearch;
        setQueryFields({"[T].[A]"});
        // This first refresh only prepares the grid, since a criteria row needs its column; the
        // refresh further down is the one being checked.
        RefreshQueryModel(win);   // makes the grid
        if (c.gridRow)
            addRow(kel().rsWhere, {{"[T].[A]", "= 1"}});
        kel().sFromClause = c.fromClause ? "FROM [T]" : "";
        // Everything starts enabled, so a disabled control afterwards is the refresh's doing.
        win.queryOptionsEnabled = win.runQueryEnabled = win.fieldValuesEnabled = true;
        win.operandsEnabled = win.value1Enabled = win.value2Enabled = true;
        // Starts in order mode to show that a refresh returns the window to criteria mode, whether
        // or not the controls are enabled.
        win.queryOption = 2;
        RefreshQueryModel(win);
        EXPECT_EQ(win.queryOptionsEnabled, c.enabled) << c.name;
        EXPECT_EQ(win.runQueryEnabled, c.enabled) << c.name;
        EXPECT_EQ(win.operandsEnabled, c.enabled) << c.name;
        EXPECT_EQ(win.value1Enabled, c.enabled) << c.name;
        EXPECT_EQ(win.value2Enabled, c.enabled) << c.name;
        EXPECT_EQ(win.fieldValuesEnabled, c.fieldValues) << c.name;
        EXPECT_EQ(win.queryOption, 0) << c.name;
    }
}

TEST_F(RefreshQueryModelTest, UnreadableGridRowCountEnables)
{
    // No query field and no alias: the grid gets no column and cannot be opened.
    setQueryFields({});
    // Start disabled, so the result proves that the refresh turned them on. A grid that cannot be
    // counted is not treated as an empty one.
    w.queryOptionsEnabled = w.runQueryEnabled = false;
    RefreshQueryModel(w);
    EXPECT_EQ(kel().rsWhere->state(), ado::adStateClosed);
    EXPECT_TRUE(w.queryOptionsEnabled);
    EXPECT_TRUE(w.runQueryEnabled);
}

TEST_F(RefreshQueryModelTest, RefillsTheFieldListInWhereAndOrderModeOnly)
{
    setQueryFields({"[Orders].[Amount]", "[Orders].[Region]"});
    addGroupRow("[Orders].[Region]", "[Orders].[Region]");
    addGroupRow("[Orders].[Amount]", "SUM([Orders].[Amount])", "SUMOFAmount");
    addCalcField("[Orders].[Amount]*2", "Twice");
    // Fields appear without their table, followed by the aliases of aggregates and calculated
    // fields. The plain group row on [Region] adds no second entry.
    const QStringList whereList = {"[Amount]", "[Region]", "SUMOFAmount", "Twice"};

    // Criteria mode and order mode share the same list; the stale entry must be replaced, not
    // added to.
    for (int mode : {0, 2}) {
        w.queryOption = mode;
        w.selectedFieldsItems = {"stale"};
        FillQueryFieldList(w);
        EXPECT_EQ(w.selectedFieldsItems, whereList) << mode;
    }
    w.queryOption = 1;
    w.selectedFieldsItems = {"group list"};
    FillQueryFieldList(w);
    // In group mode the list is left as it was, so another list shown there is not overwritten.
    EXPECT_EQ(w.selectedFieldsItems, QStringList({"group list"}));

    w.queryOption = 0;
    w.selectedFieldsItems.clear();
    RefreshQueryModel(w);
    // The refresh fills the list by itself, without a separate call.
    EXPECT_EQ(w.selectedFieldsItems, whereList);
}

TEST_F(RebuildWhereColumnsTest, RenewsTheColumnsAndCarriesCellsByName)
{
    KelGlobalDeclarations& k = kel();
    setQueryFields({"[T].[A]", "[T].[B]", "[U].[C]"});
    RefreshQueryModel(w);
    addRow(k.rsWhere, {{"[T].[A]", "= 1"}, {"[T].[B]", "> 2"}, {"[U].[C]", "= 'x'"}});
    addRow(k.rsWhere, {{"[U].[C]", "= 'y'"}});              // only in a vanishing column
    addRow(k.rsWhere, {{"[T].[A]", "  "}, {"[T].[B]", ""}}); // blanks copied; "" counts as Null
    // Holds on to the replaced grid, so the test can check that the rebuild closed it.
    const ado::RecordsetPtr old = k.rsWhere;

    // Drops a table and swaps the other two columns, so copying cells by position would put them
    // under the wrong field.
    setQueryFields({"[T].[B]", "[T].[A]"});   // [U] removed, order changed
    addGroupRow("[T].[A]", "SUM([T].[A])", "SUMOFA");
    addCalcField("[T].[A]*2", "Twice");
    RebuildWhereColumns(w);

    EXPECT_NE(k.rsWhere, old);
    EXPECT_EQ(old->state(), ado::adStateClosed);
    EXPECT_EQ(k.rsWhere->state(), ado::adStateOpen);
    EXPECT_EQ(columnNames(k.rsWhere), QStringList({"[T].[B]", "[T].[A]", "SUMOFA", "Twice"}));
    // The second row held a value only under [U].[C]; it survives with nulls, so the row count
    // stays at three. Blanks are carried over as they are, but an empty text becomes null.
    EXPECT_EQ(column(k.rsWhere, "[T].[A]"), QStringList({"= 1", "<null>", "  "}));
    EXPECT_EQ(column(k.rsWhere, "[T].[B]"), QStringList({"> 2", "<null>", "<null>"}));
    EXPECT_EQ(column(k.rsWhere, "SUMOFA"), QStringList({"<null>", "<null>", "<null>"}));
    // The rebuild also moves the cursors of the tables it reads: the group rows end past the last
    // row, the calculated fields on the first. Code that runs after it cannot rely on an earlier
    // position.
    EXPECT_EQ(k.rsGroupBy->eof(), true);
    EXPECT_EQ(k.rsCalcFields->absolutePosition(), 1);
}

TEST_F(RebuildWhereColumnsTest, AliasColumnCellsFollowTheirAlias)
{
    KelGlobalDeclarations& k = kel();
    setQueryFields({"[T].[A]"});
    addGroupRow("[T].[A]", "SUM([T].[A])", "SUMOFA");
    RefreshQueryModel(w);
    addRow(k.rsWhere, {{"SUMOFA", "> 100"}});
    // Adds a column behind SUMOFA, so the rebuild has a reason to change the grid while the
    // existing cell must stay with its alias.
    addCalcField("[T].[A]+1", "Plus");
    RebuildWhereColumns(w);
    EXPECT_EQ(columnNames(k.rsWhere), QStringList({"[T].[A]", "SUMOFA", "Plus"}));
    EXPECT_EQ(column(k.rsWhere, "SUMOFA"), QStringList({"> 100"}));

    k.rsGroupBy->moveFirst();
    k.rsGroupBy->deleteCurrent();   // the aggregate deleted: its cells go
    RebuildWhereColumns(w);
    EXPECT_EQ(columnNames(k.rsWhere), QStringList({"[T].[A]", "Plus"}));
    // Losing its last filled cell does not delete a row.
    EXPECT_EQ(k.rsWhere->recordCount(), 1);   // the row stays, empty
}

TEST_F(RebuildWhereColumnsTest, AGridNeverOpenedStaysAsItIs)
{
    setQueryFields({"[T].[A]"});
    // The same recordset must still be in place afterwards; without columns there is nothing to
    // renew or carry over.
    const ado::RecordsetPtr before = kel().rsWhere;
    RebuildWhereColumns(w);
    EXPECT_EQ(kel().rsWhere, before);
    EXPECT_EQ(kel().rsWhere->fields().count(), 0);
}

TEST_F(RebuildWhereColumnsTest, CalculatedFieldWithoutAnAliasIsSkippedAtEveryRebuild)
{
    KelGlobalDeclarations& k = kel();
    setQueryFields({"[T].[A]"});
    addCalcField("[T].[A]*3", "Thrice");
    RefreshQueryModel(w);
    addRow(k.rsWhere, {{"[T].[A]", "= 1"}, {"Thrice", "> 3"}});

    // Calculated fields stored later without an alias, or with blanks alone.
    addCalcField("[T].[A]*2", "");
    // An alias of blanks alone counts as no name, like the empty one.
    addCalcField("[T].[A]*4", "   ");
    addCalcField("[T].[A]*5", "Five");
    RebuildWhereColumns(w);
    // The nameless fields leave no gap, and Five, stored after them, still gets its column.
    EXPECT_EQ(columnNames(k.rsWhere), QStringList({"[T].[A]", "Thrice", "Five"}));
    EXPECT_EQ(column(k.rsWhere, "Thrice"), QStringList({"> 3"}));

    // Nor does it stop the full rebuild's later steps.
    RebuildSQL(w);
    EXPECT_EQ(columnNames(k.rsWhere), QStringList({"[T].[A]", "Thrice", "Five"}));
    // The cells of one row are joined with AND, and the alias column is written out as its
    // expression, [T].[A]*3. As that is no aggregate, it belongs in WHERE.
    EXPECT_EQ(k.sWhereClause, "WHERE ([T].[A] = 1) AND ([T].[A]*3 > 3)");
}
