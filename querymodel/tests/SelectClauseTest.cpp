/*
 * Checks the exact text of the SELECT and GROUP BY clauses, first in the plain form and then in
 * the grouped form that takes over once group rows exist. The tests put counts, flags and rows
 * into the fixture's w and the shared kel(), call BuildSelectClause or BuildGroupByClause, and
 * compare the clause left in kel(). BuildSelectClause rebuilds GROUP BY as well, so several tests
 * read both clauses after one call. Blanks count in the comparison, including the one that ends a
 * bare SELECT.
 */
#include "SelectTestSupport.h"

using namespace querymodel;

namespace {

// The output cell is a text and not a flag: the plain clause shows a calculated field for YES in
// capitals, while Yes and No both leave it out.
struct CalcRow {
    QString expression;
    QString alias;
    QString output;
};

// The two counts are set apart from the output list, so a case can give counts that the list does
// not match. EveryFieldChosenIsStar has 5 chosen and 0 available but a single name in output, and
// still expects a star.
struct PlainCase {
    const char* name;
    bool distinct;
    QString top;
    int chosen;            // Output Fields list items
    int available;         // Available Fields list items
    bool allowFieldSelection;
    QStringList output;    // colOutputFields
    QList<CalcRow> calcFields;
    QString expected;
};

class PlainSelect : public SelectModelTest, public ::testing::WithParamInterface<PlainCase> {};

// Must stay above kPlainCases: both are initialised at run time in order of definition, and the
// table copies this row.
const CalcRow kTotal{"[Orders].[Qty]*[Orders].[Price]", "Total", "YES"};

// The star needs either nothing left available, or field selection switched off with nothing
// chosen. With selection on and nothing chosen no field is written, so a calculated field follows
// the head without a comma, and the head alone keeps its trailing blank.
const PlainCase kPlainCases[] = {
    {"ChosenFields", false, "", 2, 3, true, {"[Orders].[Id]", "[Orders].[Amount]"}, {},
     "SELECT [Orders].[Id], [Orders].[Amount]"},
    {"DistinctTopPercent", true, "TOP 10 PERCENT", 2, 3, true, {"[Orders].[Id]", "[Orders].[Amount]"}, {},
     "SELECT DISTINCT TOP 10 PERCENT [Orders].[Id], [Orders].[Amount]"},
    {"EveryFieldChosenIsStar", false, "", 5, 0, true, {"[Orders].[Id]"}, {kTotal},
     "SELECT *, [Orders].[Qty]*[Orders].[Price] AS Total"},
    {"NoFieldChosenCalcFieldFollowsHead", false, "TOP 5", 0, 5, true, {}, {kTotal},
     "SELECT TOP 5 [Orders].[Qty]*[Orders].[Price] AS Total"},
    {"FieldSelectionOffIsStar", false, "TOP 5", 0, 5, false, {}, {}, "SELECT TOP 5 *"},
    {"BareHeadKeepsItsBlank", true, "TOP 5", 0, 5, true, {}, {}, "SELECT DISTINCT TOP 5 "},
    {"FieldSelectionOffWithBothListsFilled", false, "", 1, 1, false, {"[Orders].[Id]"}, {},
     "SELECT [Orders].[Id]"},
    {"AggregateCalcFieldListedLikeAnyOther", false, "", 1, 1, true, {"[Orders].[Id]"},
     {{"SUM([Orders].[Amount])", "Total", "YES"}}, "SELECT [Orders].[Id], SUM([Orders].[Amount]) AS Total"},
    {"CalcFieldShownOnlyByExactYes", false, "", 1, 1, true, {"[Orders].[Id]"},
     {{"[Orders].[Qty]*2", "Twice", "Yes"}, {"[Orders].[Qty]*3", "Thrice", "No"}}, "SELECT [Orders].[Id]"},
    {"CalcFieldWithoutAliasHasNoAs", false, "", 1, 1, true, {"[Orders].[Id]"},
     {{"[Orders].[Qty]*2", "", "YES"}}, "SELECT [Orders].[Id], [Orders].[Qty]*2"},
};

TEST_P(PlainSelect, Clause)
{
    const PlainCase& c = GetParam();
    w.distinct = c.distinct;
    w.m.sTopClause = c.top;
    w.outputFields = c.chosen;
    w.availableFields = c.available;
    kel().bAllowFieldSelection = c.allowFieldSelection;
    outputFields(c.output);
    for (const CalcRow& f : c.calcFields)
        calcField(f.expression, f.alias, f.output);
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, c.expected);
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, PlainSelect, ::testing::ValuesIn(kPlainCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Group rows replace the chosen output fields and drop DISTINCT, while TOP 3 stays. The Id row is
// not shown but is still grouped; the SUM row is shown but not grouped.
TEST_F(SelectModelTest, GroupedFormListsShownGroupRowsWithTopAndNoDistinct)
{
    w.distinct = true;
    w.m.sTopClause = "TOP 3";
    w.outputFields = 2;
    w.availableFields = 1;
    outputFields({"[Orders].[Id]", "[Orders].[Amount]"});
    groupRow("[Orders].[Region]", "[Orders].[Region]", QString(), "YES");
    // The small letters are deliberate input: a group row's output cell counts as shown in either
    // case, unlike that of a plain calculated field.
    groupRow("[Orders].[Amount]", "SUM([Orders].[Amount])", "SUMOFAmount", "yes");
    groupRow("[Orders].[Id]", "[Orders].[Id]", QString(), "NO");
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, "SELECT TOP 3 [Orders].[Region], SUM([Orders].[Amount]) AS SUMOFAmount");
    EXPECT_EQ(kel().sGroupByClause, "GROUP BY [Orders].[Region], [Orders].[Id]");
}

TEST_F(SelectModelTest, GroupedCalcFieldShowsUnderItsCurrentAlias)
{
    // A row of an earlier query maps the same expression to another name.
    aliasRow("[Orders].[Qty]*2", "OldName", "rsCalcFields");
    calcField("[Orders].[Qty]*2", "Twice", "YES");
    // The alias comes from the calculated field's own row, so Twice wins over the OldName row for
    // the same expression.
    groupRow("[Orders].[Qty]*2", QString(), QString(), "YES");
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, "SELECT [Orders].[Qty]*2 AS Twice");
    EXPECT_EQ(kel().sGroupByClause, "GROUP BY [Orders].[Qty]*2");
}

TEST_F(SelectModelTest, GroupedCalcFieldWithoutCalculatedFieldHasNoAs)
{
    groupRow("[Orders].[Qty]*2", QString(), QString(), "YES");
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, "SELECT [Orders].[Qty]*2");
}

// Of the four calculated fields, SUM and sum pass because the aggregate check ignores letter case.
// Twice is no aggregate and has no group row, and Hidden is not shown. Region is hidden too, so
// TOP has to come before a list that starts with a calculated field.
TEST_F(SelectModelTest, GroupedFormTakesOnlyShownAggregateCalcFieldsAndPutsTopFirst)
{
    w.m.sTopClause = "TOP 3";
    groupRow("[Orders].[Region]", "[Orders].[Region]", QString(), "NO");
    calcField("SUM([Orders].[Amount])", "Total", "YES");
    calcField("sum([Orders].[Amount])", "Lower", "YES");
    calcField("[Orders].[Qty]*2", "Twice", "YES");
    calcField("MAX([Orders].[Amount])", "Hidden", "NO");
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, "SELECT TOP 3 SUM([Orders].[Amount]) AS Total, sum([Orders].[Amount]) AS Lower");
}

// With an empty list even TOP 3 is left out, yet the hidden row still groups.
TEST_F(SelectModelTest, GroupedFormWithNothingShownIsBareSelect)
{
    w.m.sTopClause = "TOP 3";
    groupRow("[Orders].[Region]", "[Orders].[Region]", QString(), "NO");
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, "SELECT ");
    EXPECT_EQ(kel().sGroupByClause, "GROUP BY [Orders].[Region]");
}

TEST_F(SelectModelTest, NoTableSelectedEmptiesSelectButStillRebuildsGroupBy)
{
    kel().bAllowTableSelection = true;   // the control's default
    w.tablesSelected = 0;
    // Old text in both clauses proves that the empty results were written and not just left over.
    kel().sSelectClause = "SELECT old";
    kel().sGroupByClause = "GROUP BY old";
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, "");
    EXPECT_EQ(kel().sGroupByClause, "");

    // With the tables fixed by the host the list count plays no part.
    kel().bAllowTableSelection = false;
    w.outputFields = 1;
    outputFields({"[Orders].[Id]"});
    w.availableFields = 1;
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, "SELECT [Orders].[Id]");
}

namespace {

struct GroupByCase {
    const char* name;
    QList<QStringList> rows;   // FieldName, GroupBy, FieldAlias, OutputYes/No; "-" unwritten
    QString expected;
};

class GroupByClause : public SelectModelTest, public ::testing::WithParamInterface<GroupByCase> {};

// Aggregates are left out of GROUP BY, whether they stand in the GroupBy cell or in the expression
// itself. CHECKSUM( ends in SUM( but stays, so an aggregate name must not match as the tail of a
// longer word. Repeated fields are not merged.
const GroupByCase kGroupByCases[] = {
    {"NoRows", {}, ""},
    {"OnlyAggregatesGiveNoBareKeyword",
     {{"[Orders].[Amount]", "SUM([Orders].[Amount])", "SUMOFAmount", "YES"}}, ""},
    {"WorkedExample",
     {{"[Orders].[Region]", "[Orders].[Region]", "-", "NO"},
      {"[Orders].[Amount]", "SUM([Orders].[Amount])", "SUMOFAmount", "YES"},
      {"[Orders].[Qty]*2", "-", "-", "YES"}},
     "GROUP BY [Orders].[Region], [Orders].[Qty]*2"},
    {"SameFieldTwiceIsWrittenTwice",
     {{"[Orders].[Region]", "[Orders].[Region]", "-", "YES"}, {"[Orders].[Region]", "[Orders].[Region]", "-", "NO"}},
     "GROUP BY [Orders].[Region], [Orders].[Region]"},
    {"AggregateCalcFieldLeftOutInAnyLetterCase",
     {{"COUNT([Orders].[Id])", "-", "-", "YES"}, {"count([Orders].[Id])", "-", "-", "YES"},
      {"CHECKSUM([Orders].[Id])", "-", "-", "YES"}},
     "GROUP BY CHECKSUM([Orders].[Id])"},
};

TEST_P(GroupByClause, Clause)
{
    for (const QStringList& r : GetParam().rows) {
        QStringList values;
        // A dash becomes a null QString, which stands for a cell that was never written.
        for (const QString& v : r)
            values << (v == "-" ? QString() : v);
        groupRow(values[0], values[1], values[2], values[3]);
    }
    kel().sGroupByClause = "GROUP BY stale";
    BuildGroupByClause(w);
    EXPECT_EQ(kel().sGroupByClause, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupByClause, ::testing::ValuesIn(kGroupByCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Blanks, dots, apostrophes, brackets or a leading digit make an alias need quotes; letters such
// as ö and ß do not. A closing bracket inside is doubled, so a]b becomes [a]]b] and cannot end the
// name early. An alias already in brackets is not quoted again.
TEST_F(SelectModelTest, AnAliasThatIsNoPlainNameIsQuotedWhereverTheSelectNamesIt)
{
    const struct {
        const char* alias;
        const char* written;
    } cases[] = {
        {"Net Total", "[Net Total]"},   {"Ten x's id", "[Ten x's id]"}, {"Net.Total", "[Net.Total]"},
        {"a]b", "[a]]b]"},              {"x] FROM t --", "[x]] FROM t --]"}, {"1st", "[1st]"},
        {"Plain_1", "Plain_1"},         {"_x", "_x"},                   {"Größe", "Größe"},
        {"[Net Total]", "[Net Total]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        const QString alias = QString::fromUtf8(c.alias);
        const QString written = QString::fromUtf8(c.written);
        // Without the reset the calculated fields and group rows of the previous alias would still
        // be in the clause.
        querymodel::ResetQueryModel(w);
        calcField("[Orders].[Qty]*2", alias, "YES");
        BuildSelectClause(w);
        EXPECT_EQ(kel().sSelectClause, "SELECT [Orders].[Qty]*2 AS " + written);

        // Grouped: the grouped calculated field, and an aggregate one.
        groupRow("[Orders].[Qty]*2", QString(), QString(), "YES");
        calcField("SUM([Orders].[Qty])", "Sum of Qty", "YES");
        BuildSelectClause(w);
        EXPECT_EQ(kel().sSelectClause, "SELECT [Orders].[Qty]*2 AS " + written + ", SUM([Orders].[Qty]) AS [Sum of Qty]");
    }

    // The connection's own quotes.
    kel().vQuotePrefix = "\"";
    kel().vQuoteSuffix = "\"";
    querymodel::ResetQueryModel(w);
    // The closing quote mark is the one doubled inside the name, so each inner double quote is
    // written twice. The marks set before the reset are still in force after it.
    calcField("[Orders].[Qty]*2", "say \"hi\"", "YES");
    BuildSelectClause(w);
    EXPECT_EQ(kel().sSelectClause, "SELECT [Orders].[Qty]*2 AS \"say \"\"hi\"\"\"");
}
