/*
 * Checks how ordering choices become stored rows and then ORDER BY text. A test prepares the
 * shared module with fields, group rows, calculated fields or aliases, commits list items through
 * the window, and compares the stored rows and the clause with literal text. The clause is built
 * from the stored rows, so storing has to come before building; some tests skip the commit and
 * store rows directly to exercise the builder alone. The parameterised part runs the same path
 * over a grouped query, where an item must be grouped or an aggregate to be written.
 */
#include "SelectTestSupport.h"

using namespace querymodel;

namespace {

class OrderRows : public SelectModelTest {
protected:
    void SetUp() override
    {
        SelectModelTest::SetUp();
        // Set after the base set-up, because that one resets the shared module which holds these
        // fields.
        queryFields({"[Sales].[Region]", "[Sales].[Amount]", "[Sales].[Qty]"});
        w.selectedFieldsItems = {"[Region]", "[Amount]", "[Qty]"};
    }

    // Plays one user choice: select the list item, put the direction in the operand box, store the
    // row, then build the clause. An item not yet listed is appended first, so "Total" after the
    // three fields gets index 4 - 1 = 3.
    void commit(const QString& item, const QString& direction)
    {
        w.selectedFieldsIndex = int(w.selectedFieldsItems.indexOf(item));
        if (w.selectedFieldsIndex < 0) {
            w.selectedFieldsItems << item;
            w.selectedFieldsIndex = int(w.selectedFieldsItems.size()) - 1;
        }
        w.operandsText = direction;
        CommitOrderByRow(w);
        BuildOrderByClause(w);
    }

    QString clause() const { return kel().sOrderByClause; }
};

} // namespace

TEST_F(OrderRows, QueryFieldRowAndClause)
{
    commit("[Amount]", "DESC");
    EXPECT_EQ(orderRows(), QStringList{"[Sales].[Amount]|[Sales].[Amount] DESC"});
    EXPECT_EQ(clause(), "ORDER BY [Sales].[Amount] DESC");
    commit("[Region]", "ASC");
    EXPECT_EQ(clause(), "ORDER BY [Sales].[Amount] DESC, [Sales].[Region] ASC");
}

TEST_F(OrderRows, SameFieldAgainOnlyChangesItsDirection)
{
    commit("[Amount]", "ASC");
    commit("[Region]", "ASC");
    // Repeats the first commit exactly; the count of 2 below shows that no third row is added.
    commit("[Amount]", "ASC");
    EXPECT_EQ(orderRows().size(), 2);
    EXPECT_EQ(clause(), "ORDER BY [Sales].[Amount] ASC, [Sales].[Region] ASC");
    // The changed direction is written into the existing row, so [Amount] keeps its place ahead of
    // [Region].
    commit("[Amount]", "DESC");
    EXPECT_EQ(orderRows(), (QStringList{"[Sales].[Amount]|[Sales].[Amount] DESC",
                                        "[Sales].[Region]|[Sales].[Region] ASC"}));
    EXPECT_EQ(clause(), "ORDER BY [Sales].[Amount] DESC, [Sales].[Region] ASC");
}

TEST_F(OrderRows, ClauseKeepsOneItemPerExpressionOfRowsAlreadyStored)
{
    // Rows as an older saved query or the field-order editor can leave them.
    orderRow("[Sales].[Amount]", "[Sales].[Amount] ASC");
    orderRow("[Sales].[Region]", "[Sales].[Region] ASC");
    orderRow("[Sales].[Amount]", "[Sales].[Amount] ASC");
    orderRow("[Sales].[Region]", "[Sales].[Region] DESC");
    // Four rows give two items: the equal [Amount] rows merge, and for [Region] the later DESC
    // replaces the earlier ASC.
    BuildOrderByClause(w);
    EXPECT_EQ(clause(), "ORDER BY [Sales].[Amount] ASC, [Sales].[Region] DESC");
}

TEST_F(OrderRows, ItemInsideAnotherItemIsStillWritten)
{
    calcField("[Sales].[Price]*[Sales].[Qty]", "Total", "YES");
    commit("Total", "ASC");
    // "[Sales].[Qty] ASC" is also the tail of the item already in the clause, so a duplicate check
    // by plain text search would wrongly drop it.
    commit("[Qty]", "ASC");
    EXPECT_EQ(clause(), "ORDER BY [Sales].[Price]*[Sales].[Qty] ASC, [Sales].[Qty] ASC");
}

TEST_F(OrderRows, AliasOrdersByTheExpressionOfTheCurrentGroupRow)
{
    // Left from an earlier query, and found first in the alias table.
    aliasRow("SUM([Old].[Amount])", "SUMOFAmount", "rsGroupBy");
    // The group row is what decides between the two alias rows: its SUM([Sales].[Amount]) is
    // current, while the [Old] expression belongs to no group row.
    groupRow("[Sales].[Amount]", "SUM([Sales].[Amount])", "SUMOFAmount", "YES");
    aliasRow("SUM([Sales].[Amount])", "SUMOFAmount", "rsGroupBy");
    commit("SUMOFAmount", "ASC");
    EXPECT_EQ(orderRows(), QStringList{"SUM([Sales].[Amount])|SUM([Sales].[Amount]) ASC"});
    EXPECT_EQ(clause(), "ORDER BY SUM([Sales].[Amount]) ASC");
}

TEST_F(OrderRows, AliasOfNoCurrentEntryStoresAnEmptyRowThatAddsNothing)
{
    aliasRow("SUM([Old].[Amount])", "SUMOFOld", "rsGroupBy");
    commit("SUMOFOld", "ASC");
    // The row is stored with both columns blank, which the helper prints as the bare separator;
    // the builder must pass over it.
    EXPECT_EQ(orderRows(), QStringList{"|"});
    EXPECT_EQ(clause(), "");
}

namespace {

struct AdmissionCase {
    // Becomes part of the test's name, so it has to be made of letters and digits without blanks.
    const char* name;
    bool withCalcField;
    QStringList orderItems;   // list texts, ordered ASC in turn
    QString expected;
};

class OrderAdmission : public OrderRows, public ::testing::WithParamInterface<AdmissionCase> {};

// In the calculated-field cases Big is an aggregate and needs no group row, Twice has one for
// [Sales].[Qty]*2, and Total has none. Ordering by Twice and Total therefore writes Twice alone.
const AdmissionCase kAdmissionCases[] = {
    {"GroupedFieldAndAggregateWithoutCalcFields", false, {"[Region]", "[Amount]", "SUMOFAmount"},
     "ORDER BY [Sales].[Region] ASC, SUM([Sales].[Amount]) ASC"},
    // A field whose only group row aggregates it is not grouped, with or
    // without calculated fields about.
    {"UngroupedFieldStaysOutWithCalcFields", true, {"[Region]", "[Amount]"},
     "ORDER BY [Sales].[Region] ASC"},
    {"AggregateCalcFieldAdmitted", true, {"Big", "[Region]"},
     "ORDER BY MAX([Sales].[Amount]) ASC, [Sales].[Region] ASC"},
    {"PlainCalcFieldOnlyWithItsGroupRow", true, {"Twice", "Total"},
     "ORDER BY [Sales].[Qty]*2 ASC"},
    {"NothingAdmitted", false, {"[Qty]"}, ""},
};

TEST_P(OrderAdmission, Clause)
{
    const AdmissionCase& c = GetParam();
    groupRow("[Sales].[Region]", "[Sales].[Region]", QString(), "YES");
    groupRow("[Sales].[Amount]", "SUM([Sales].[Amount])", "SUMOFAmount", "YES");
    if (c.withCalcField) {
        calcField("MAX([Sales].[Amount])", "Big", "YES");
        calcField("[Sales].[Qty]*2", "Twice", "YES");
        calcField("[Sales].[Price]*[Sales].[Qty]", "Total", "YES");
        // The null texts leave GroupBy and FieldAlias unwritten, which is how a grouped calculated
        // field is stored.
        groupRow("[Sales].[Qty]*2", QString(), QString(), "YES");
    }
    for (const QString& item : c.orderItems)
        commit(item, "ASC");
    EXPECT_EQ(clause(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Grouped, OrderAdmission, ::testing::ValuesIn(kAdmissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_F(OrderRows, WithoutRowsTheClauseIsEmpty)
{
    // Old text is planted so that the test fails if the builder returns early without clearing it.
    kel().sOrderByClause = "ORDER BY stale";
    BuildOrderByClause(w);
    EXPECT_EQ(clause(), "");
}
